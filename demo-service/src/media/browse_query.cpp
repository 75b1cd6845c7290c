/*
 * Reads and checks the paging, capture-range and UTC-offset query values of the browse calls. Each
 * bad value becomes a ready 400 response, carried in the expected's error side, so a caller
 * returns it unchanged when reading fails. page_answer then shapes one page of store results as
 * JSON.
 */
#include "media/browse_query.hpp"

#include "media/capture_days.hpp"
#include "routes/kit/whole_number.hpp"

namespace vt::demo::media {

std::expected<page_request, response> read_page_request(const route_request& rr) {
  constexpr std::size_t max_page = 1'000'000;
  // An absent value passes as an empty optional, so value_or below supplies the default. The bound
  // keeps offset() at most 999999 * 500 = 499999500, well inside size_t.
  auto page = query_whole(rr, "page", {1, max_page}, "\"page\" must be a whole number from 1 to 1000000.");
  if (!page) return std::unexpected(std::move(page.error()));
  auto size =
      query_whole(rr, "pageSize", {1, max_page_size}, "\"pageSize\" must be a whole number from 1 to 500.");
  if (!size) return std::unexpected(std::move(size.error()));
  return page_request{page->value_or(1), size->value_or(default_page_size)};
}

response page_answer(const browse_page& found, const page_request& page,
                     const std::function<json(const media_item&)>& to_json) {
  json items = json::array();
  for (const auto& it : found.items) items.push_back(to_json(it));
  // totalCount is the store's total for the whole query, not the number of items on this page.
  return json_response(http::status::ok, {{"items", std::move(items)},
                                          {"totalCount", found.total},
                                          {"page", page.page},
                                          {"pageSize", page.page_size}});
}

std::expected<capture_range, response> read_capture_range(const route_request& rr) {
  capture_range range;
  // Each pair names a query key and the range member it fills, so both ends share one
  // parse-and-report path.
  for (auto [name, end] : {std::pair{"fromUtc", &range.from}, std::pair{"toUtc", &range.to}}) {
    auto text = rr.query_value(name);
    // An empty value counts as absent, the same as a missing key.
    if (!text || text->empty()) continue;
    *end = parse_utc_text(*text);
    if (!*end)
      return std::unexpected(bad_request("\"" + std::string{name} + "\" must be an ISO 8601 UTC time."));
  }
  // Equal ends pass; only a start after the end is refused.
  if (range.from && range.to && *range.from > *range.to)
    return std::unexpected(bad_request("\"fromUtc\" must not be after \"toUtc\"."));
  return range;
}

std::expected<int, response> read_utc_offset(const route_request& rr) {
  auto text = rr.query_value("utcOffsetMinutes");
  if (!text) return 0;
  std::string_view digits = *text;
  bool negative = false;
  // A leading '+' or '-' is stripped before the digits are checked against 0 to 840, so "-90"
  // gives -90 and "+90" gives 90.
  if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) {
    negative = digits.front() == '-';
    digits.remove_prefix(1);
  }
  auto minutes = whole_number(digits, {0, static_cast<std::uint64_t>(max_utc_offset_minutes)});
  if (!minutes)
    return std::unexpected(bad_request("\"utcOffsetMinutes\" must be a whole number from -840 to 840."));
  return negative ? -static_cast<int>(*minutes) : static_cast<int>(*minutes);
}
}  // namespace vt::demo::media
