#pragma once
// What the agent reports of a machine's applications: the list since reporting
// began (the baseline, what came later, what went), and the day's report of what
// was installed or removed. Generated from the seed.
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vt::demo {

struct installed_app {
  std::string id;
  std::string name;
  std::optional<std::string> publisher;
  std::optional<std::string> version;
  std::chrono::system_clock::time_point first_seen;
  bool from_baseline = true;
  std::optional<std::chrono::system_clock::time_point> removed;
};

nlohmann::json to_json(const installed_app& app);

// `count` applications of a machine, as reported up to `now`: most from the
// baseline, some installed since (a few within the last day), a few removed.
std::vector<installed_app> generate_installed_apps(std::uint64_t seed, std::size_t count,
                                                   std::chrono::system_clock::time_point now);

// The daily report of the UTC day of `now`: what was first seen (after the
// baseline) and what was removed that day.
nlohmann::json daily_software_report(const std::vector<installed_app>& apps,
                                     std::chrono::system_clock::time_point now);
}  // namespace vt::demo
