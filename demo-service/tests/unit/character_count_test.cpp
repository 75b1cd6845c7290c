// Limits stated in characters count code points of UTF-8 text, and only UTF-8 text.
#include "http/character_count.hpp"

#include <gtest/gtest.h>

namespace vt::demo {
namespace {

TEST(CharacterCount, CountsCodePointsNotBytes) {
  struct ccase {
    const char* name;
    std::string text;
    std::size_t bytes;
    std::size_t characters;
  };
  const std::vector<ccase> cases = {
      {"empty", "", 0, 0},
      {"ASCII", "Finance-07", 10, 10},
      {"Cyrillic, two bytes each", "Привет", 12, 6},
      {"CJK, three bytes each", "漢字テスト", 15, 5},
      {"emoji, one code point of four bytes", "😀", 4, 1},
      {"combining acute is a code point of its own", "e\u0301", 3, 2},
      {"precomposed letter", "é", 2, 1},
      {"three marks on one base", "a\u0301\u0302\u0303", 7, 4},
      {"highest code point", "\U0010FFFF", 4, 1},
      {"last before surrogates and first after", "\uD7FF\uE000", 6, 2},
      {"mixed", "Zoë 漢 😀!", 14, 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.text.size(), c.bytes) << "the fixture itself";
    EXPECT_EQ(count_characters(c.text), c.characters);
  }
}

TEST(CharacterCount, RefusesTextThatIsNotUtf8) {
  struct icase {
    const char* name;
    std::string bytes;
  };
  const std::vector<icase> cases = {
      {"stray continuation byte", "a\x80"},
      {"invalid lead byte", "\xFF"},
      {"lead byte above U+10FFFF", "\xF5\x80\x80\x80"},
      {"overlong slash in two bytes", "\xC0\xAF"},
      {"overlong in three bytes", "\xE0\x80\xAF"},
      {"overlong in four bytes", "\xF0\x80\x80\xAF"},
      {"UTF-16 surrogate", "\xED\xA0\x80"},
      {"above U+10FFFF", "\xF4\x90\x80\x80"},
      {"cut off after the lead byte", "ok\xE2"},
      {"cut off inside an emoji", "\xF0\x9F\x98"},
      {"ASCII where a continuation must be", "\xC3("},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(count_characters(c.bytes), std::nullopt);
  }
}
}  // namespace
}  // namespace vt::demo
