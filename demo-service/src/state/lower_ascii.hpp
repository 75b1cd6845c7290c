#pragma once
#include <string>

namespace vt::demo {
// A–Z become a–z; every other byte stays, so UTF-8 text keeps its letters (names
// and addresses compare case-blind in ASCII only).
std::string lower_ascii(std::string s);
}  // namespace vt::demo
