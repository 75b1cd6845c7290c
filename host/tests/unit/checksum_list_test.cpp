#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "archive/archive_store.hpp"
#include "archive/checksum_list.hpp"
#include "failing_files.hpp"
#include "fakes.hpp"
#include "test_files.hpp"

namespace varnel {
namespace {

namespace fs = std::filesystem;
using testing::FailingFiles;
using testing::read_file;
using testing::ScratchDir;
using testing::sha256_of;
using testing::write_file;

// Runs sha256sum's own check in `folder`; true when every listed file matches.
bool sha256sum_accepts(const fs::path& folder) {
  const std::string command =
      "cd '" + folder.string() + "' && sha256sum --quiet --strict -c SHA256SUMS >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

const std::string k_a(64, 'a');
const std::string k_b(64, 'b');

struct ParseCase {
  std::string name;
  std::string text;
  std::vector<std::pair<std::string, std::string>> entries;  // digest, name
};

class ChecksumListText : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ChecksumListText, KeepsWholeEntriesOnly) {
  const auto parsed = parse_checksum_list(GetParam().text);
  std::vector<std::pair<std::string, std::string>> got;
  for (const auto& e : parsed) got.emplace_back(e.sha256, e.name);
  EXPECT_EQ(got, GetParam().entries);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ChecksumListText,
    ::testing::Values(
        ParseCase{"two_entries", k_a + "  x.mp4\n" + k_b + "  y y.jpg\n", {{k_a, "x.mp4"}, {k_b, "y y.jpg"}}},
        ParseCase{"binary_mark", k_a + " *x.mp4\n", {{k_a, "x.mp4"}}},
        ParseCase{"capitals_read_as_lower_case", std::string(64, 'A') + "  x\n", {{k_a, "x"}}},
        ParseCase{"torn_last_line", k_a + "  x.mp4\n" + k_b.substr(0, 20), {{k_a, "x.mp4"}}},
        ParseCase{"digest_cut_short", k_a.substr(1) + "  x\n", {}}, ParseCase{"one_space", k_a + " x\n", {}},
        ParseCase{"no_name", k_a + "  \n", {}}, ParseCase{"not_hex", std::string(64, 'g') + "  x\n", {}},
        ParseCase{"carriage_return", k_a + "  x\r\n", {{k_a, "x"}}},
        ParseCase{"two_carriage_returns", k_a + "  x\r\r\n" + k_b + "  y\n", {{k_b, "y"}}},
        ParseCase{"control_character_in_the_name", k_a + "  x\ty\n", {}},
        ParseCase{"no_final_line_break", k_a + "  x", {{k_a, "x"}}}),
    [](const auto& info) { return info.param.name; });

TEST(ChecksumListText, FormatsAsSha256sumWrites) {
  EXPECT_EQ(format_checksum_list({{k_a, "x.mp4"}, {k_b, "y.jpg"}}), k_a + "  x.mp4\n" + k_b + "  y.jpg\n");
}

class ChecksumListOfWrites : public ::testing::Test {
protected:
  ScratchDir scratch;
  fs::path day() const { return scratch / "Ann (PC-1)/2025-01-02/Screenshots"; }
  Result<WriteResult> write(const std::string& name, const std::string& body,
                            FileOperations& files = system_file_operations()) {
    return durable_write(scratch.path(), {"Ann (PC-1)", "2025-01-02", "Screenshots", name}, body, files);
  }
  std::vector<ChecksumEntry> list() const { return parse_checksum_list(read_file(day() / "SHA256SUMS")); }
};

TEST_F(ChecksumListOfWrites, HoldsOneLinePerFileWithItsLatestDigestAfterManyWrites) {
  std::map<std::string, std::string> expected;
  for (int i = 0; i < 60; ++i) {
    // Every fifth write saves an earlier name again with new content.
    const std::string name = "10-00-" + std::to_string(i % 5 == 4 ? i - 4 : i) + "_s.jpg";
    const std::string body =
        "screenshot " + std::to_string(i) + std::string(static_cast<std::size_t>(i) * 97, 'p');
    ASSERT_TRUE(write(name, body));
    expected[name] = sha256_of(body);
  }
  const auto entries = list();
  std::map<std::string, std::string> got;
  for (const auto& e : entries)
    EXPECT_TRUE(got.emplace(e.name, e.sha256).second) << "listed twice: " << e.name;
  EXPECT_EQ(got, expected);
  EXPECT_FALSE(fs::exists(day() / "SHA256SUMS.part"));
  EXPECT_TRUE(sha256sum_accepts(day()));
}

TEST_F(ChecksumListOfWrites, Sha256sumFindsAnAlteredCopy) {
  ASSERT_TRUE(write("a.jpg", "first"));
  ASSERT_TRUE(write("b.jpg", "second"));
  ASSERT_TRUE(sha256sum_accepts(day()));
  write_file(day() / "b.jpg", "secOnd");
  EXPECT_FALSE(sha256sum_accepts(day()));
}

TEST_F(ChecksumListOfWrites, AStopBetweenTheRenameAndTheListLeavesAWholeListThatTheNextWriteRepairs) {
  ASSERT_TRUE(write("a.jpg", "first"));
  ASSERT_TRUE(write("b.jpg", "second"));
  const std::string before = read_file(day() / "SHA256SUMS");

  FailingFiles stopping;
  stopping.rename_error = EIO;
  stopping.rename_only_to = "SHA256SUMS";
  const auto failed = write("c.jpg", "third", stopping);

  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(read_file(day() / "c.jpg"), "third");  // the file itself landed
  EXPECT_EQ(read_file(day() / "SHA256SUMS"), before);
  EXPECT_FALSE(fs::exists(day() / "SHA256SUMS.part"));
  EXPECT_TRUE(sha256sum_accepts(day()));

  // The page retries an unsaved item at the same path; any later write reads the list afresh.
  ASSERT_TRUE(write("c.jpg", "third"));
  ASSERT_TRUE(write("d.jpg", "fourth"));
  std::vector<std::string> names;
  for (const auto& e : list()) names.push_back(e.name);
  EXPECT_EQ(names, (std::vector<std::string>{"a.jpg", "b.jpg", "c.jpg", "d.jpg"}));
  EXPECT_TRUE(sha256sum_accepts(day()));
}

TEST_F(ChecksumListOfWrites, AListWithATornLineFromElsewhereIsRewrittenWhole) {
  ASSERT_TRUE(write("a.jpg", "first"));
  write_file(day() / "SHA256SUMS", read_file(day() / "SHA256SUMS") + k_b.substr(0, 30));
  ASSERT_TRUE(write("b.jpg", "second"));
  EXPECT_EQ(read_file(day() / "SHA256SUMS"),
            sha256_of("first") + "  a.jpg\n" + sha256_of("second") + "  b.jpg\n");
}

class ChecksumListName : public ::testing::TestWithParam<std::string> {};

TEST_P(ChecksumListName, IsNoNameForASavedFile) {
  ScratchDir scratch;
  const auto written = durable_write(scratch.path(), {"d", GetParam()}, "bytes");
  ASSERT_FALSE(written.has_value());
  EXPECT_EQ(written.error(), "unsafe path segment: " + GetParam());
  EXPECT_FALSE(fs::exists(scratch / "d" / GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Names, ChecksumListName,
                         ::testing::Values("SHA256SUMS", "sha256sums", "SHA256SUMS.part", "Sha256Sums.PART"));

}  // namespace
}  // namespace varnel
