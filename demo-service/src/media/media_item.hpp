#pragma once
// One recording or screenshot held by the service, and the wire form the
// archiver reads.
#include "media/media_bytes.hpp"

#include <nlohmann/json.hpp>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace vt::demo::media {

using sys_time = std::chrono::system_clock::time_point;

enum class media_kind { recording, screenshot };

std::string_view kind_name(media_kind k);   // "Recording", "Screenshot"
std::string_view kind_lower(media_kind k);  // "recording", "screenshot"
std::optional<media_kind> parse_kind(std::string_view text);

// What the employee was doing when a screenshot was taken; categorised when answered.
// Empty texts are absent (an agent that could not read a window title sends none).
struct screen_activity {
  std::string application;
  std::string window_title;
  std::string url;
  std::string task_label;
  std::optional<desktop_app> shown;  // the window in front in the picture, titled window_title
};

enum class recording_trigger { scheduled, on_demand };
std::string_view trigger_name(recording_trigger t);  // "Scheduled", "OnDemand"

struct media_item {
  std::string id;
  media_kind kind = media_kind::screenshot;
  std::string key;
  std::string vm_id;
  std::string vm_name;
  std::string employee_name;
  sys_time captured{};
  std::string file_extension;
  int duration_seconds = 0;                                  // recordings only
  recording_trigger trigger = recording_trigger::scheduled;  // recordings only
  screen_activity activity;                                  // screenshots only
  // A screenshot whose picture was removed while its activity record stays: listed
  // without an image reference, neither downloadable nor pending.
  bool image_gone = false;
  media_blob blob;
  std::optional<sys_time> saved_utc;  // set by an accepted receipt: no longer pending
  std::string saved_device;
  bool receipted = false;  // saved through a receipt call, not already saved when the set was made

  bool pending() const { return !saved_utc && !image_gone; }
  std::size_t size_bytes() const { return blob.size; }
};

// Where the bytes are fetched from: the same calls the recordings and screenshots
// browsers use.
std::string download_path(const media_item& item);
nlohmann::json pending_json(const media_item& item);

// ISO 8601 with a "Z" or a "+hh:mm"/"-hh:mm" offset, seconds and fraction optional.
std::optional<sys_time> parse_utc_text(std::string_view text);
std::string utc_text(sys_time t);
}  // namespace vt::demo::media
