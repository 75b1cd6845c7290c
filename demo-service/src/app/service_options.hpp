#pragma once
#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <vector>

namespace vt::demo {

struct service_options {
  std::string address = "127.0.0.1";
  unsigned short port = 5080;        // 0: any free port
  std::vector<std::string> origins;  // empty: own origin + varnelteam://localhost
  std::uint64_t seed = 20240611;
  std::size_t fleet_size = 40;
  bool test_control = false;
  bool simulate = true;  // the hub's gentle simulation
  std::filesystem::path ui_dir;
  std::filesystem::path settings_path;
  int threads = 1;
  std::chrono::seconds access_token_lifetime{15 * 60};
  std::chrono::seconds refresh_token_lifetime{14 * 24 * 3600};
};

// Parses the command line. "--help" yields an error text holding the usage.
std::expected<service_options, std::string> parse_options(int argc, const char* const* argv,
                                                          const std::filesystem::path& executable_dir);
std::string usage_text();
}  // namespace vt::demo
