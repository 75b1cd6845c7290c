#include "app/browser_address.hpp"

#include <algorithm>
#include <cctype>

namespace varnel {

namespace {

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
         });
}

}  // namespace

bool opens_in_default_browser(std::string_view address) {
  if (std::ranges::any_of(address, [](char c) { return static_cast<unsigned char>(c) <= 0x20 || c == 0x7f; }))
    return false;
  std::string_view rest;
  if (starts_with_ignoring_case(address, "https://"))
    rest = address.substr(8);
  else if (starts_with_ignoring_case(address, "http://"))
    rest = address.substr(7);
  else
    return false;
  // The authority ends at the first path, query or fragment; after any user info it
  // must still name a host.
  const auto authority = rest.substr(0, rest.find_first_of("/?#"));
  const auto at = authority.rfind('@');
  const auto host_and_port = at == std::string_view::npos ? authority : authority.substr(at + 1);
  return !host_and_port.empty() && host_and_port.front() != ':';
}

}  // namespace varnel
