#pragma once
// Limits that the answers state in characters count Unicode code points, not bytes: a
// Cyrillic letter is two bytes, an emoji four, and each is one character. A combining
// mark is a code point of its own and counts as one.
#include <cstddef>
#include <optional>
#include <string_view>

namespace vt::demo {

// The number of code points, or nullopt when the text is not well-formed UTF-8
// (overlong forms, surrogates and values above U+10FFFF included).
std::optional<std::size_t> count_characters(std::string_view utf8);
}  // namespace vt::demo
