#pragma once
// The query values of the media browsing calls, read and checked once: page and
// page size, a capture range, and the offset of the caller's calendar.
#include "http/json_response.hpp"
#include "http/router.hpp"
#include "media/media_store.hpp"

#include <cstddef>
#include <expected>
#include <functional>

namespace vt::demo::media {

inline constexpr std::size_t default_page_size = 100;
inline constexpr std::size_t max_page_size = 500;

struct page_request {
  std::size_t page = 1;  // from 1
  std::size_t page_size = default_page_size;
  std::size_t offset() const { return (page - 1) * page_size; }
};

// `page` (default 1) and `pageSize` (default 100, at most 500); 400 otherwise.
std::expected<page_request, response> read_page_request(const route_request& rr);
// A page call's answer: `{items, totalCount, page, pageSize}`, each item through `to_json`.
response page_answer(const browse_page& found, const page_request& page,
                     const std::function<json(const media_item&)>& to_json);
// `fromUtc` and `toUtc`, each optional, the end exclusive; 400 for a bad time or an
// end before the start.
std::expected<capture_range, response> read_capture_range(const route_request& rr);
// `utcOffsetMinutes`, signed, -840 to 840 (0 when absent); 400 otherwise.
std::expected<int, response> read_utc_offset(const route_request& rr);
}  // namespace vt::demo::media
