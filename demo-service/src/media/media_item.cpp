/*
 * Converts media items to and from their text forms: kind and trigger names, the download path for
 * each kind, the JSON entry the pending list sends, and UTC times. pending_json puts these
 * together. It takes its download path from download_path, so each entry points at the same call
 * the browsers use. Its size is the blob's served size, not the base's. parse_utc_text is a strict
 * parser: fixed positions for the date and time, optional seconds and fraction, a required zone,
 * then calendar and range checks before the instant is built.
 */
#include "media/media_item.hpp"

#include "state/fleet_store.hpp"

#include <cctype>
#include <charconv>

namespace vt::demo::media {

std::string_view kind_name(media_kind k) { return k == media_kind::recording ? "Recording" : "Screenshot"; }
std::string_view kind_lower(media_kind k) { return k == media_kind::recording ? "recording" : "screenshot"; }

std::string_view trigger_name(recording_trigger t) {
  return t == recording_trigger::on_demand ? "OnDemand" : "Scheduled";
}

// Matching is exact and case-sensitive: "recording" or "RECORDING" give nullopt, which callers
// turn into a bad request.
std::optional<media_kind> parse_kind(std::string_view text) {
  if (text == "Recording") return media_kind::recording;
  if (text == "Screenshot") return media_kind::screenshot;
  return std::nullopt;
}

std::string download_path(const media_item& item) {
  if (item.kind == media_kind::recording) return "/api/recordings/" + item.id + "/content";
  return "/api/activity/screenshots/" + item.id;
}

nlohmann::json pending_json(const media_item& item) {
  nlohmann::json j{{"id", item.id},
                   {"kind", kind_name(item.kind)},
                   {"key", item.key},
                   {"capturedUtc", utc_text(item.captured)},
                   {"employeeName", item.employee_name},
                   {"vmName", item.vm_name},
                   {"virtualMachineId", item.vm_id},
                   {"fileExtension", item.file_extension},
                   {"downloadPath", download_path(item)},
                   {"sizeBytes", item.size_bytes()}};
  // Screenshot entries leave durationSeconds out entirely rather than sending 0.
  if (item.kind == media_kind::recording) j["durationSeconds"] = item.duration_seconds;
  return j;
}

std::string utc_text(sys_time t) { return format_utc(t); }

namespace {
// Reads exactly n ASCII digits starting at `at`. It returns false and leaves `out` untouched if
// the text is too short or any character is not a digit; with n at most 4, from_chars cannot
// overflow an int.
bool digits(std::string_view s, std::size_t at, std::size_t n, int& out) {
  if (at + n > s.size()) return false;
  for (std::size_t i = at; i < at + n; ++i)
    if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
  std::from_chars(s.data() + at, s.data() + at + n, out);
  return true;
}
}  // namespace

std::optional<sys_time> parse_utc_text(std::string_view s) {
  using namespace std::chrono;
  int y, mo, d, h, mi, sec = 0;
  // The layout is fixed: "2024-05-07T09:30" must fill indices 0 to 15, so a one-digit month or a
  // space instead of T fails. The size check runs before s[4] is read.
  if (!digits(s, 0, 4, y) || s.size() < 16 || s[4] != '-' || !digits(s, 5, 2, mo) || s[7] != '-' ||
      !digits(s, 8, 2, d) || (s[10] != 'T' && s[10] != 't') || !digits(s, 11, 2, h) || s[13] != ':' ||
      !digits(s, 14, 2, mi))
    return std::nullopt;
  std::size_t at = 16;
  long long nanos = 0;
  if (at < s.size() && s[at] == ':') {
    if (!digits(s, at + 1, 2, sec)) return std::nullopt;
    at += 3;
    if (at < s.size() && s[at] == '.') {
      ++at;
      std::size_t start = at;
      // Each fraction digit is weighted from tenths downward: ".25" adds 2·100000000 + 5·10000000
      // = 250000000 ns. After nine digits the scale is 0, so further digits are consumed but add
      // nothing.
      long long scale = 100'000'000;
      while (at < s.size() && std::isdigit(static_cast<unsigned char>(s[at]))) {
        nanos += (s[at] - '0') * scale;
        scale /= 10;
        ++at;
      }
      // A dot with no digits after it, as in "09:30:15.Z", is rejected.
      if (at == start) return std::nullopt;
    }
  }
  int offset_minutes = 0;
  if (at < s.size() && (s[at] == 'Z' || s[at] == 'z')) {
    ++at;
  } else if (at < s.size() && (s[at] == '+' || s[at] == '-')) {
    int oh, om;
    // Only the exact "+hh:mm" form passes; "+0200" fails the colon check.
    if (!digits(s, at + 1, 2, oh) || at + 3 >= s.size() || s[at + 3] != ':' || !digits(s, at + 4, 2, om) ||
        oh > 23 || om > 59)
      return std::nullopt;
    // The prefix gives the sign: "-05:30" gives -330 minutes, which is then subtracted, so
    // 10:00-05:30 becomes 15:30 UTC.
    offset_minutes = (oh * 60 + om) * (s[at] == '-' ? -1 : 1);
    at += 6;
  } else {
    return std::nullopt;  // a time without a zone is not an instant
  }
  // Anything left after the zone, even a trailing space, rejects the whole text.
  if (at != s.size()) return std::nullopt;
  year_month_day ymd{year{y}, month{static_cast<unsigned>(mo)}, day{static_cast<unsigned>(d)}};
  // ymd.ok() rejects dates such as February 30. A leap second of 60 fails sec > 59.
  if (!ymd.ok() || h > 23 || mi > 59 || sec > 59) return std::nullopt;
  // Seconds first: a far year ("2999-01-01") would overflow the clock's nanoseconds;
  // such times are held at the clock's ends.
  sys_seconds t = sys_days{ymd} + hours{h} + minutes{mi} + seconds{sec} - minutes{offset_minutes};
  // The bounds sit one second inside the clock's range, so adding the fraction below cannot pass
  // them. Any instant at or beyond a bound is returned as max or min itself, with the fraction
  // dropped.
  constexpr auto latest = floor<seconds>(sys_time::max()) - seconds{1};
  constexpr auto earliest = ceil<seconds>(sys_time::min()) + seconds{1};
  if (t >= latest) return sys_time::max();
  if (t <= earliest) return sys_time::min();
  return time_point_cast<system_clock::duration>(t) +
         duration_cast<system_clock::duration>(nanoseconds{nanos});
}
}  // namespace vt::demo::media
