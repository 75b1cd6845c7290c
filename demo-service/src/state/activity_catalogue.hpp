#pragma once
// What the agents report having in front: a fixed list of activities (application,
// window title, address) and, per department, how a working day mixes them and
// which tasks it labels. A sample names its activity by index, so the day plans
// stay small and each activity is categorised once per rule book version.
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace vt::demo {

struct activity_kind {
  std::string_view application;
  std::string_view window_title;  // empty: none reported
  std::string_view url;           // empty: none reported
};

std::span<const activity_kind> activity_kinds();

// The distinct application names, and which of them each activity belongs to.
std::span<const std::string_view> activity_applications();
std::uint16_t application_of(std::uint16_t kind);

struct weighted_kind {
  std::uint16_t kind;
  int weight;
};

struct work_profile {
  std::vector<weighted_kind> mix;
  int total_weight = 0;
  std::vector<std::string_view> tasks;  // task labels the employee's screenshots carry
};

// A department's profile; an unknown department gets the office default.
const work_profile& profile_for(std::string_view department);

// The host of an http or https address, without "www."; empty for other addresses.
std::string_view site_host(std::string_view url);
}  // namespace vt::demo
