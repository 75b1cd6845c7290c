/*
 * Pins the behaviour of the archive path helpers: check_segment's error text, percent_decode over
 * a fixed list of headers, and parse_archive_path over rows read from a shared JSON table. Each
 * parameterised suite is named by the case's name field, so a failure points at a row rather than
 * at raw bytes. The shared table is loaded once, when the suites are instantiated. If it cannot be
 * read, SharedTableIsReadable fails instead of the suite quietly running zero cases.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <variant>

#include "archive/archive_path.hpp"

namespace varnel {
namespace {

// Bytes that no header can carry (it must decode to UTF-8 first) still fail the segment rule.
TEST(SegmentRule, InvalidUtf8IsRefusedNamingTheSegment) {
  // The error repeats the segment verbatim after a fixed prefix, including the 0xFF byte that
  // makes it invalid UTF-8.
  const auto error = check_segment("a\xFF");
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(*error, "unsafe path segment: a\xFF");
}

// One percent_decode case. The name becomes the test's suffix, so it must be a valid gtest
// identifier such as plain or bad_hex_first.
struct DecodeCase {
  std::string name;
  std::string header;
  std::optional<std::string> decoded;  // nullopt: a decoding error
};

class PercentDecoding : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(PercentDecoding, DecodesOrFails) {
  const auto& c = GetParam();
  const auto decoded = percent_decode(c.header);
  if (c.decoded) {
    // Streamed messages are built only when their assertion fails. So decoded.error() here, and
    // *decoded below, are only read in the state where they exist.
    ASSERT_TRUE(decoded.has_value()) << decoded.error();
    EXPECT_EQ(*decoded, *c.decoded);
  } else {
    ASSERT_FALSE(decoded.has_value()) << *decoded;
    EXPECT_FALSE(decoded.error().empty());
  }
}

// A percent with fewer than two characters after it stays literal: abc%4 stays abc%4. A percent
// followed by two non-hex characters fails, as in a%zzb or %%41. Decoding runs once, so %252F
// gives %2F, not a slash. The decoded bytes must be valid UTF-8, so overlong, surrogate and
// above-U+10FFFF sequences fail.
INSTANTIATE_TEST_SUITE_P(
    Headers, PercentDecoding,
    ::testing::Values(DecodeCase{"plain", "a/b.webm", "a/b.webm"}, DecodeCase{"slash_escape", "a%2Fb", "a/b"},
                      DecodeCase{"lower_case_hex", "a%2fb", "a/b"}, DecodeCase{"space", "Ada%20L", "Ada L"},
                      DecodeCase{"utf8_two_bytes", "J%C3%BCrgen", "J\xC3\xBCrgen"},
                      DecodeCase{"percent_last", "abc%", "abc%"},
                      DecodeCase{"percent_one_before_end", "abc%4", "abc%4"},
                      DecodeCase{"percent_alone", "%", "%"}, DecodeCase{"escaped_percent", "100%25", "100%"},
                      DecodeCase{"no_double_decoding", "%252F", "%2F"}, DecodeCase{"empty", "", ""},
                      DecodeCase{"bad_hex_both", "a%zzb", std::nullopt},
                      DecodeCase{"bad_hex_second", "a%4gb", std::nullopt},
                      DecodeCase{"bad_hex_first", "a%g4b", std::nullopt},
                      DecodeCase{"percent_then_percent", "%%41", std::nullopt},
                      DecodeCase{"bad_hex_at_end", "ab%x1", std::nullopt},
                      DecodeCase{"invalid_utf8_byte", "a%FFb", std::nullopt},
                      DecodeCase{"lone_continuation", "a%80", std::nullopt},
                      DecodeCase{"truncated_sequence", "a%C3", std::nullopt},
                      DecodeCase{"overlong_slash", "a%C0%AFb", std::nullopt},
                      DecodeCase{"surrogate", "%ED%A0%80", std::nullopt},
                      DecodeCase{"beyond_unicode", "%F4%90%80%80", std::nullopt}),
    [](const auto& info) { return info.param.name; });

// The page's tests read the same table: both sides agree on what the host accepts.
struct PathCase {
  std::string name;
  std::string header;
  std::variant<std::vector<std::string>, std::string> outcome;  // accepted segments or error text
};

// Failures name the case, not its bytes.
void PrintTo(const PathCase& c, std::ostream* os) { *os << c.name; }

// Parsing runs with exceptions off, so a missing or malformed file gives an empty list. A row
// without accepted is taken as an error row, and at() throws if name, header or error is absent.
std::vector<PathCase> shared_path_cases() {
  std::ifstream file(VT_ARCHIVE_PATH_CASES);
  const auto table = nlohmann::json::parse(file, nullptr, false);
  std::vector<PathCase> cases;
  if (table.is_discarded() || !table.contains("cases")) return cases;
  for (const auto& c : table["cases"]) {
    PathCase one{c.at("name").get<std::string>(), c.at("header").get<std::string>(), std::string{}};
    if (c.contains("accepted"))
      one.outcome = c.at("accepted").get<std::vector<std::string>>();
    else
      one.outcome = c.at("error").get<std::string>();
    cases.push_back(std::move(one));
  }
  return cases;
}

TEST(ArchivePathParsing, SharedTableIsReadable) {
  EXPECT_GE(shared_path_cases().size(), 60u) << "table: " << VT_ARCHIVE_PATH_CASES;
}

class ArchivePathParsing : public ::testing::TestWithParam<PathCase> {};

TEST_P(ArchivePathParsing, GivesSegmentsOrTheErrorText) {
  const auto& c = GetParam();
  const auto parsed = parse_archive_path(c.header);
  if (const auto* segments = std::get_if<std::vector<std::string>>(&c.outcome)) {
    ASSERT_TRUE(parsed.has_value()) << parsed.error();
    EXPECT_EQ(*parsed, *segments);
  } else {
    ASSERT_FALSE(parsed.has_value());
    EXPECT_EQ(parsed.error(), std::get<std::string>(c.outcome));
  }
}

INSTANTIATE_TEST_SUITE_P(SharedTable, ArchivePathParsing, ::testing::ValuesIn(shared_path_cases()),
                         [](const auto& info) { return info.param.name; });

// join_target appends each segment as its own path component below the folder.
TEST(ArchivePathParsing, TargetIsTheFolderJoinedWithTheSegments) {
  EXPECT_EQ(join_target("/srv/archive", {"a", "b", "c.png"}),
            std::filesystem::path("/srv/archive/a/b/c.png"));
}

}  // namespace
}  // namespace varnel
