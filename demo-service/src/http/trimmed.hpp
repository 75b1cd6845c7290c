#pragma once
#include <string>
#include <string_view>

namespace vt::demo {
// The text without the spaces, tabs and line breaks at both ends.
std::string trim_spaces(std::string_view text);
}  // namespace vt::demo
