/*
 * Returns the string with each byte from A to Z lowered and every other byte unchanged.
 */
#include "state/lower_ascii.hpp"

namespace vt::demo {
std::string lower_ascii(std::string s) {
  for (auto& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}
}  // namespace vt::demo
