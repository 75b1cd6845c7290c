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

struct media_item {
  std::string id;
  media_kind kind = media_kind::screenshot;
  std::string key;
  std::string vm_id;
  std::string vm_name;
  std::string employee_name;
  sys_time captured{};
  std::string file_extension;
  int duration_seconds = 0;  // recordings only
  media_blob blob;
  std::optional<sys_time> saved_utc;  // set by an accepted receipt: no longer pending
  std::string saved_device;

  bool pending() const { return !saved_utc; }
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
