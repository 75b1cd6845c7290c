#pragma once
// What an employee of a department plausibly has in front when a screenshot is
// taken: the application, window title, address and task label the agent reports,
// and the window the picture shows for it.
#include "media/media_item.hpp"
#include "state/seeded_random.hpp"

#include <span>
#include <string_view>

namespace vt::demo::media {

struct activity_choice {
  desktop_app shown;
  std::string_view application;
  std::string_view window_title;  // also the front window's title in the picture
  std::string_view url;
  std::string_view task_label;
  int weight;  // how often, relative to the department's other choices
};

// The department's choices (a general office set for a department not listed).
std::span<const activity_choice> activity_choices(std::string_view department);

// One choice, by weight.
const activity_choice& pick_activity(std::span<const activity_choice> choices, seeded_random& rnd);
screen_activity to_activity(const activity_choice& choice);

// The picture of a screenshot: its machine's desktop at its capture time, with the
// window its activity names in front.
desktop_scene scene_of(const media_item& screenshot);
}  // namespace vt::demo::media
