#include <gtest/gtest.h>

#include <variant>

#include "archive/archive_path.hpp"

namespace varnel {
namespace {

struct SegmentCase {
  std::string name;
  std::string segment;
  bool accepted;
};

class SegmentRule : public ::testing::TestWithParam<SegmentCase> {};

TEST_P(SegmentRule, AcceptsOrRefusesNamingTheSegment) {
  const auto& c = GetParam();
  const auto error = check_segment(c.segment);
  if (c.accepted) {
    EXPECT_FALSE(error.has_value()) << *error;
  } else {
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(*error, "unsafe path segment: " + c.segment);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Segments, SegmentRule,
    ::testing::Values(
        SegmentCase{"plain_name", "recording.webm", true},
        SegmentCase{"inner_space_and_dot", "Ada Lovelace.v2 x", true},
        SegmentCase{"one_byte", "a", true},
        SegmentCase{"exactly_120_bytes", std::string(120, 'x'), true},
        SegmentCase{"multibyte_up_to_120_bytes", std::string(40 * 1, 'a') + std::string(40, 'b') + "\xC3\xA9\xC3\xA9" + std::string(36, 'c'), true},
        SegmentCase{"non_ascii_letters", "J\xC3\xBCrgen \xE6\x9D\xB1\xE4\xBA\xAC", true},
        SegmentCase{"leading_dot_file", ".hidden", true},
        SegmentCase{"nbsp_is_allowed", "a\xC2\xA0" "b", true},
        SegmentCase{"empty", "", false},
        SegmentCase{"121_bytes", std::string(121, 'x'), false},
        SegmentCase{"121_bytes_by_multibyte", std::string(119, 'x') + "\xC3\xA9", false},
        SegmentCase{"dot", ".", false},
        SegmentCase{"dot_dot", "..", false},
        SegmentCase{"trailing_full_stop", "name.", false},
        SegmentCase{"trailing_space", "name ", false},
        SegmentCase{"less_than", "a<b", false},
        SegmentCase{"greater_than", "a>b", false},
        SegmentCase{"colon", "C:", false},
        SegmentCase{"double_quote", "a\"b", false},
        SegmentCase{"backslash", "a\\b", false},
        SegmentCase{"vertical_bar", "a|b", false},
        SegmentCase{"question_mark", "what?", false},
        SegmentCase{"asterisk", "a*", false},
        SegmentCase{"nul", std::string("a\0b", 3), false},
        SegmentCase{"tab", "a\tb", false},
        SegmentCase{"unit_separator_1f", "a\x1f" "b", false},
        SegmentCase{"delete_7f", "a\x7f" "b", false},
        SegmentCase{"c1_control_80", "a\xC2\x80" "b", false},
        SegmentCase{"c1_control_9f", "a\xC2\x9F" "b", false},
        SegmentCase{"first_after_c1_a0_ok", "a\xC2\xA0", true},
        SegmentCase{"invalid_utf8", "a\xFF", false}),
    [](const auto& info) { return info.param.name; });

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
    ASSERT_TRUE(decoded.has_value()) << decoded.error();
    EXPECT_EQ(*decoded, *c.decoded);
  } else {
    ASSERT_FALSE(decoded.has_value()) << *decoded;
    EXPECT_FALSE(decoded.error().empty());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Headers, PercentDecoding,
    ::testing::Values(
        DecodeCase{"plain", "a/b.webm", "a/b.webm"},
        DecodeCase{"slash_escape", "a%2Fb", "a/b"},
        DecodeCase{"lower_case_hex", "a%2fb", "a/b"},
        DecodeCase{"space", "Ada%20L", "Ada L"},
        DecodeCase{"utf8_two_bytes", "J%C3%BCrgen", "J\xC3\xBCrgen"},
        DecodeCase{"percent_last", "abc%", "abc%"},
        DecodeCase{"percent_one_before_end", "abc%4", "abc%4"},
        DecodeCase{"percent_alone", "%", "%"},
        DecodeCase{"escaped_percent", "100%25", "100%"},
        DecodeCase{"no_double_decoding", "%252F", "%2F"},
        DecodeCase{"empty", "", ""},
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

struct PathCase {
  std::string name;
  std::string header;
  std::variant<std::vector<std::string>, std::string> outcome;  // segments or error text
};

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

using Segs = std::vector<std::string>;

INSTANTIATE_TEST_SUITE_P(
    Paths, ArchivePathParsing,
    ::testing::Values(
        PathCase{"one_segment", "file.png", Segs{"file.png"}},
        PathCase{"six_segments_encoded", "a%2Fb%2Fc%2Fd%2Fe%2Ff", Segs{"a", "b", "c", "d", "e", "f"}},
        PathCase{"six_segments_plain", "a/b/c/d/e/f", Segs{"a", "b", "c", "d", "e", "f"}},
        PathCase{"seven_segments", "a/b/c/d/e/f/g", std::string("path must have 1 to 6 segments")},
        PathCase{"encoded_slash_adds_seventh", "a/b/c/d/e/f%2Fg", std::string("path must have 1 to 6 segments")},
        PathCase{"encoded_slash_splits_name", "emp/ws%2Fday", Segs{"emp", "ws", "day"}},
        PathCase{"doubled_slash", "a//b", std::string("unsafe path segment: ")},
        PathCase{"leading_slash", "/a", std::string("unsafe path segment: ")},
        PathCase{"trailing_slash", "a/", std::string("unsafe path segment: ")},
        PathCase{"empty_header", "", std::string("unsafe path segment: ")},
        PathCase{"dot_dot_escape", "..%2F..%2Fetc%2Fpasswd", std::string("unsafe path segment: ..")},
        PathCase{"dot_inside", "a/./b", std::string("unsafe path segment: .")},
        PathCase{"first_bad_segment_reported", "ok/bad:/worse?", std::string("unsafe path segment: bad:")},
        PathCase{"question_mark", "a/what%3F", std::string("unsafe path segment: what?")},
        PathCase{"trailing_space_encoded", "a/name%20", std::string("unsafe path segment: name ")},
        PathCase{"tab_passes_header_but_not_segment", "a\tb", std::string("unsafe path segment: a\tb")},
        PathCase{"newline_in_header", "a\nb", std::string("missing x-archive-path header")},
        PathCase{"raw_utf8_in_header", "J\xC3\xBCrgen", std::string("missing x-archive-path header")},
        PathCase{"del_in_header", "a\x7f", std::string("missing x-archive-path header")},
        PathCase{"encoded_nul", "a%00b", std::string("unsafe path segment: ") + std::string("a\0b", 3)},
        PathCase{"encoded_backslash", "a%5C..", std::string("unsafe path segment: a\\..")},
        PathCase{"typical_archiver_path",
                 "Ada%20Lovelace%20(ada)%2FWS-01%2F2026-12-15%2FRecordings%2F14-03-22_rec-42.webm",
                 Segs{"Ada Lovelace (ada)", "WS-01", "2026-12-15", "Recordings", "14-03-22_rec-42.webm"}}),
    [](const auto& info) { return info.param.name; });

TEST(ArchivePathParsing, DecodingErrorsComeBeforeTheSegmentRules) {
  const auto parsed = parse_archive_path("..%zz");
  ASSERT_FALSE(parsed.has_value());
  EXPECT_NE(parsed.error().find("x-archive-path"), std::string::npos) << parsed.error();
}

TEST(ArchivePathParsing, TargetIsTheFolderJoinedWithTheSegments) {
  EXPECT_EQ(join_target("/srv/archive", {"a", "b", "c.png"}), std::filesystem::path("/srv/archive/a/b/c.png"));
}

}  // namespace
}  // namespace varnel
