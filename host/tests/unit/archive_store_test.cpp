/*
 * Exercises ArchiveStore against a per-test scratch directory, a fake environment whose config_dir
 * points into that directory, and a fake disk whose free-space answer and queried paths the tests
 * control. The folder tests check that accept_folder, clear_folder and restore keep the remembered
 * folder and the settings file in step, and that a refused or unsaved change leaves both as they
 * were. The write tests go through write_request with a raw header map. They pin the order of
 * refusals, the 2 GiB free-space margin, replacement through a temporary .part file, and the
 * refusal of links. After poison, accept, clear, free-space and write are expected to fail with
 * the poison text.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "archive/archive_commands.hpp"
#include "archive/archive_store.hpp"
#include "archive/settings_file.hpp"
#include "fakes.hpp"
#include "test_files.hpp"

namespace varnel {
namespace {

namespace fs = std::filesystem;
using testing::FakeDisk;
using testing::FakeEnvironment;
using testing::read_file;
using testing::ScratchDir;
using testing::write_file;

// 2^31 bytes, the margin a write must leave free on top of its body. 2147483648 / 1048576 = 2048,
// the MB figure that appears in the margin errors.
constexpr std::uint64_t k_gib2 = 2147483648ULL;
// Expected sha256 of the bodies abc and the empty body, compared with the hash a write reports.
const std::string k_abc_sha256 = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
const std::string k_empty_sha256 = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";

// Poisons ArchiveState by letting a with_lock holder throw. Any runtime_error that with_lock lets
// through is swallowed, so the test carries on and only the poisoned state remains.
void poison(ArchiveState& state) {
  try {
    (void)state.with_lock(
        [](std::optional<std::string>&) -> int { throw std::runtime_error("holder failed"); });
  } catch (const std::runtime_error&) {}
}

// store is constructed from state, environment and disk, and members are built in declaration
// order, so store must stay declared after them.
class ArchiveStoreTest : public ::testing::Test {
protected:
  ScratchDir scratch;
  FakeEnvironment environment;
  FakeDisk disk;
  ArchiveState state;
  ArchiveStore store{state, environment, disk};

  // Points the configuration folder into the scratch tree before each test, which is why
  // settings_file resolves below scratch / config.
  void SetUp() override { environment.config_dir = scratch / "config"; }
  fs::path settings_file() { return scratch / "config/com.varnelpro.screenmonitor/archive.json"; }
  std::string folder_text(const std::string& name) { return (scratch / name).string(); }

  // Sends one write through write_request with the given x-archive-path. A content_type of nullopt
  // leaves the content-type header out entirely; the default marks the body as raw bytes.
  Result<WriteResult> write(const std::string& header, const std::string& body,
                            std::optional<std::string> content_type = "application/octet-stream") {
    std::map<std::string, std::string> headers{{"x-archive-path", header}};
    if (content_type) headers["content-type"] = *content_type;
    return write_request(store, RawRequest{headers, body});
  }
};

// --- ArchiveState -------------------------------------------------------------------

TEST_F(ArchiveStoreTest, AHolderThatThrowsPoisonsTheState) {
  ASSERT_TRUE(state.set_folder("/srv/a").has_value());
  poison(state);
  EXPECT_TRUE(state.poisoned());
  // Once poisoned, reading the state returns the poison text instead of the remembered /srv/a, and
  // set_folder refuses even a clear.
  const auto folder = state.folder();
  ASSERT_FALSE(folder.has_value());
  EXPECT_EQ(folder.error(), "archive state poisoned");
  EXPECT_EQ(state.set_folder(std::nullopt).error(), "archive state poisoned");
  EXPECT_EQ(store.folder(), std::nullopt);  // archive_get_folder reads nothing
}

// --- accepting a folder ---------------------------------------------------------------

TEST_F(ArchiveStoreTest, AcceptingAFolderCreatesTestsRemembersAndSetsIt) {
  // The parents new/parents do not exist yet. Accepting creates the whole chain, leaves no
  // write-test file behind, and saves exactly what serialize_settings produces for the folder.
  const std::string folder = folder_text("new/parents/Archive");
  const auto accepted = store.accept_folder(folder);
  ASSERT_TRUE(accepted.has_value()) << accepted.error();
  EXPECT_EQ(*accepted, folder);
  EXPECT_TRUE(fs::is_directory(folder));
  EXPECT_FALSE(fs::exists(fs::path(folder) / ".varnelteam-write-test"));
  EXPECT_EQ(store.folder(), folder);
  EXPECT_EQ(read_file(settings_file()), serialize_settings(StoredSettings{folder}));
}

TEST_F(ArchiveStoreTest, AcceptedFolderIsStoredExactlyAsSupplied) {
  fs::create_directories(scratch / "x");
  // The trailing /./y// is kept as typed: the folder is remembered without normalising it.
  const std::string unnormalised = folder_text("x") + "/./y//";
  ASSERT_TRUE(store.accept_folder(unnormalised).has_value());
  EXPECT_EQ(store.folder(), unnormalised);
}

TEST_F(ArchiveStoreTest, AnOldWriteTestFileIsReplaced) {
  // A leftover write-test file does not stop acceptance, and it is gone once the check is done.
  write_file(scratch / "a/.varnelteam-write-test", "stale content");
  ASSERT_TRUE(store.accept_folder(folder_text("a")).has_value());
  EXPECT_FALSE(fs::exists(scratch / "a/.varnelteam-write-test"));
}

// One folder that accept_folder must refuse. prepare builds it inside the scratch tree, and error
// is the exact text expected.
struct RefusedFolderCase {
  std::string name;
  std::function<std::string(const ScratchDir&)> prepare;  // returns the path to accept
  std::string error;
};

class RefusedFolder : public ArchiveStoreTest, public ::testing::WithParamInterface<RefusedFolderCase> {};

TEST_P(RefusedFolder, FailsWithItsTextAndKeepsThePreviousFolder) {
  const std::string previous = folder_text("previous");
  // A folder is accepted first, so the test can show that a refusal keeps both the remembered
  // folder and the saved file byte for byte.
  ASSERT_TRUE(store.accept_folder(previous).has_value());
  const std::string saved_before = read_file(settings_file());

  const auto accepted = store.accept_folder(GetParam().prepare(scratch));
  ASSERT_FALSE(accepted.has_value());
  EXPECT_EQ(accepted.error(), GetParam().error);
  EXPECT_EQ(store.folder(), previous);
  EXPECT_EQ(read_file(settings_file()), saved_before);
}

INSTANTIATE_TEST_SUITE_P(
    Folders, RefusedFolder,
    ::testing::Values(RefusedFolderCase{"relative", [](const ScratchDir&) { return std::string("Archive"); },
                                        "choose a full folder path."},
                      RefusedFolderCase{"dot_relative",
                                        [](const ScratchDir&) { return std::string("./Archive"); },
                                        "choose a full folder path."},
                      RefusedFolderCase{"empty", [](const ScratchDir&) { return std::string(); },
                                        "choose a full folder path."},
                      RefusedFolderCase{"below_a_file",
                                        [](const ScratchDir& s) {
                                          // A path below a regular file fails with the system's
                                          // not-a-directory text after the fixed prefix.
                                          write_file(s / "file", "x");
                                          return (s / "file/Archive").string();
                                        },
                                        "cannot use that folder: Not a directory"},
                      RefusedFolderCase{"is_a_file",
                                        [](const ScratchDir& s) {
                                          write_file(s / "plain", "x");
                                          return (s / "plain").string();
                                        },
                                        "cannot use that folder: Not a directory"},
                      // Root ignores permission bits, so the folder is made unwritable for the test file
                      // by occupying its name with a directory.
                      RefusedFolderCase{"write_test_blocked_by_directory",
                                        [](const ScratchDir& s) {
                                          fs::create_directories(s / "ro/.varnelteam-write-test");
                                          return (s / "ro").string();
                                        },
                                        "cannot write to that folder: Is a directory"},
                      RefusedFolderCase{"write_test_name_is_a_link",
                                        [](const ScratchDir& s) {
                                          // A symlink sits at the write-test name and points to a
                                          // file outside. The expected text is the system's
                                          // message for a symbolic link loop, so the write test
                                          // fails instead of following the link.
                                          fs::create_directories(s / "linked");
                                          write_file(s / "outside.txt", "keep");
                                          fs::create_symlink(s / "outside.txt",
                                                             s / "linked/.varnelteam-write-test");
                                          return (s / "linked").string();
                                        },
                                        "cannot write to that folder: Too many levels of symbolic links"}),
    [](const auto& info) { return info.param.name; });

// Checks the link case from the other side: the file the link points to keeps its content.
TEST_F(ArchiveStoreTest, AWriteTestThroughALinkNeverTouchesTheLinkTarget) {
  fs::create_directories(scratch / "linked");
  write_file(scratch / "outside.txt", "keep");
  fs::create_symlink(scratch / "outside.txt", scratch / "linked/.varnelteam-write-test");
  EXPECT_FALSE(store.accept_folder(folder_text("linked")).has_value());
  EXPECT_EQ(read_file(scratch / "outside.txt"), "keep");
}

TEST_F(ArchiveStoreTest, ASettingsFailureLeavesTheStateUnchanged) {
  // A regular file named config blocks the settings folder, so saving fails. The remembered folder
  // must then stay unset.
  write_file(scratch / "config", "a file where the settings folder should be");
  const auto accepted = store.accept_folder(folder_text("a"));
  ASSERT_FALSE(accepted.has_value());
  EXPECT_EQ(store.folder(), std::nullopt);
}

TEST_F(ArchiveStoreTest, AcceptingIntoAPoisonedStateFails) {
  poison(state);
  const auto accepted = store.accept_folder(folder_text("a"));
  ASSERT_FALSE(accepted.has_value());
  EXPECT_EQ(accepted.error(), "archive state poisoned");
}

// --- restoring and clearing -----------------------------------------------------------

struct RestoreCase {
  // prepare writes archive.json in the scratch config folder and returns the folder restore should
  // remember, or nullopt.
  std::string name;
  std::function<std::optional<std::string>(const ScratchDir&)>
      prepare;  // writes archive.json; expected folder
};

class RestoreAtStartUp : public ArchiveStoreTest, public ::testing::WithParamInterface<RestoreCase> {};

// restore remembers a saved folder only if it is still a directory. Whatever it finds, it never
// creates, rewrites or deletes the settings file.
TEST_P(RestoreAtStartUp, TakesOnlyAnExistingDirectoryAndNeverWritesTheFile) {
  const auto expected = GetParam().prepare(scratch);
  const bool had_file = fs::exists(settings_file());
  const std::string before = had_file ? read_file(settings_file()) : "";
  store.restore();
  EXPECT_EQ(store.folder(), expected);
  EXPECT_EQ(fs::exists(settings_file()), had_file);
  if (had_file) {
    EXPECT_EQ(read_file(settings_file()), before);
  }
}

// Same path as the fixture's settings_file, for the case lambdas, which receive only the scratch
// directory.
fs::path settings_in(const ScratchDir& s) { return s / "config/com.varnelpro.screenmonitor/archive.json"; }

INSTANTIATE_TEST_SUITE_P(
    Restore, RestoreAtStartUp,
    ::testing::Values(
        RestoreCase{"existing_folder",
                    [](const ScratchDir& s) -> std::optional<std::string> {
                      fs::create_directories(s / "kept");
                      write_file(settings_in(s), serialize_settings({(s / "kept").string()}));
                      return (s / "kept").string();
                    }},
        RestoreCase{"deleted_folder",
                    [](const ScratchDir& s) -> std::optional<std::string> {
                      write_file(settings_in(s), serialize_settings({(s / "gone").string()}));
                      return std::nullopt;
                    }},
        RestoreCase{"folder_is_now_a_file",
                    [](const ScratchDir& s) -> std::optional<std::string> {
                      write_file(s / "file", "x");
                      write_file(settings_in(s), serialize_settings({(s / "file").string()}));
                      return std::nullopt;
                    }},
        RestoreCase{"null_folder",
                    [](const ScratchDir& s) -> std::optional<std::string> {
                      write_file(settings_in(s), "{\"folder\": null}");
                      return std::nullopt;
                    }},
        RestoreCase{"unusable_content",
                    [](const ScratchDir& s) -> std::optional<std::string> {
                      fs::create_directories(s / "kept");
                      // The folder exists, but text after the JSON object makes the whole file
                      // unusable, so nothing is restored.
                      write_file(settings_in(s), "{\"folder\": \"" + (s / "kept").string() + "\"} trailing");
                      return std::nullopt;
                    }},
        RestoreCase{"no_file", [](const ScratchDir&) -> std::optional<std::string> { return std::nullopt; }}),
    [](const auto& info) { return info.param.name; });

TEST_F(ArchiveStoreTest, RestoreWithoutAConfigFolderIsSilent) {
  // Without a config folder there is no file to read; restore reports nothing and the folder stays
  // unset.
  environment.config_dir = std::unexpected(Error{"no home"});
  store.restore();
  EXPECT_EQ(store.folder(), std::nullopt);
}

TEST_F(ArchiveStoreTest, ClearingSavesNullAndEmptiesTheState) {
  ASSERT_TRUE(store.accept_folder(folder_text("a")).has_value());
  ASSERT_TRUE(store.clear_folder().has_value());
  EXPECT_EQ(store.folder(), std::nullopt);
  // The exact saved text: an object indented by two spaces, with a null folder and no trailing
  // newline.
  EXPECT_EQ(read_file(settings_file()), "{\n  \"folder\": null\n}");
}

TEST_F(ArchiveStoreTest, ClearingKeepsTheFolderWhenTheSettingsCannotBeSaved) {
  ASSERT_TRUE(store.accept_folder(folder_text("a")).has_value());
  fs::remove(settings_file());
  // A directory at the settings file's path makes the save fail, and the previously accepted
  // folder must survive the failed clear.
  fs::create_directories(settings_file());  // a folder where the file must go
  EXPECT_FALSE(store.clear_folder().has_value());
  EXPECT_EQ(store.folder(), folder_text("a"));
}

TEST_F(ArchiveStoreTest, ClearingAPoisonedStateFails) {
  poison(state);
  const auto cleared = store.clear_folder();
  ASSERT_FALSE(cleared.has_value());
  EXPECT_EQ(cleared.error(), "archive state poisoned");
}

// --- free space -----------------------------------------------------------------------

TEST_F(ArchiveStoreTest, FreeSpaceNeedsAFolder) {
  // With no folder chosen the answer is the no-folder text. Once the state is poisoned, the poison
  // text is returned instead.
  EXPECT_EQ(store.free_space().error(), "no archive folder chosen");
  poison(state);
  EXPECT_EQ(store.free_space().error(), "archive state poisoned");
}

TEST_F(ArchiveStoreTest, FreeSpaceAsksTheDiskAboutTheFolder) {
  ASSERT_TRUE(store.accept_folder(folder_text("a")).has_value());
  // The fake disk answers with the configured value and records each queried path, so the test can
  // check that the query went to the archive folder itself.
  disk.free = 123456789;
  EXPECT_EQ(store.free_space(), 123456789u);
  ASSERT_FALSE(disk.queried.empty());
  EXPECT_EQ(disk.queried.back(), scratch / "a");
  // The disk's error text is passed through unchanged.
  disk.free = std::unexpected(Error{"Input/output error"});
  EXPECT_EQ(store.free_space().error(), "Input/output error");
}

// body_size bytes are written while free bytes are reported. error is the exact refusal text, or
// nullopt when the write must succeed.
struct MarginCase {
  std::string name;
  std::uint64_t body_size;
  std::uint64_t free;
  std::optional<std::string> error;
};

class FreeSpaceMargin : public ArchiveStoreTest, public ::testing::WithParamInterface<MarginCase> {};

TEST_P(FreeSpaceMargin, NeedsTheBodyPlusTwoGibibytes) {
  const auto& c = GetParam();
  ASSERT_TRUE(store.accept_folder(folder_text("a")).has_value());
  disk.free = c.free;
  const auto written = write("f.bin", std::string(c.body_size, 'x'));
  if (c.error) {
    ASSERT_FALSE(written.has_value());
    EXPECT_EQ(written.error(), *c.error);
    // A refused write leaves neither the target nor its temporary .part file behind.
    EXPECT_FALSE(fs::exists(scratch / "a/f.bin"));
    EXPECT_FALSE(fs::exists(scratch / "a/f.bin.part"));
  } else {
    ASSERT_TRUE(written.has_value()) << written.error();
    EXPECT_EQ(written->size, c.body_size);
  }
}

// The limit is inclusive: body 10 with 10 + 2^31 free passes, and one byte less fails. The MB
// figure is free space divided by 1048576, rounded down. 2147483657 gives 2048, 2147483647 gives
// 2047, and 3 * 1048576 + 1048575 gives 3.
INSTANTIATE_TEST_SUITE_P(
    Margin, FreeSpaceMargin,
    ::testing::Values(MarginCase{"exactly_body_plus_margin", 10, 10 + k_gib2, std::nullopt},
                      MarginCase{"one_byte_less", 10, 10 + k_gib2 - 1,
                                 "not enough free space in the archive folder (2048 MB left)"},
                      MarginCase{"empty_body_exact_margin", 0, k_gib2, std::nullopt},
                      MarginCase{"empty_body_one_less", 0, k_gib2 - 1,
                                 "not enough free space in the archive folder (2047 MB left)"},
                      MarginCase{"megabytes_rounded_down", 4096, 1048576 * 3 + 1048575,
                                 "not enough free space in the archive folder (3 MB left)"},
                      MarginCase{"nothing_free", 1, 0,
                                 "not enough free space in the archive folder (0 MB left)"},
                      MarginCase{"plenty", 1 << 20, 1ULL << 40, std::nullopt}),
    [](const auto& info) { return info.param.name; });

// --- writing --------------------------------------------------------------------------

struct RefusedWriteCase {
  // Headers are sent exactly as given, and with_folder chooses whether a folder is accepted first.
  // An empty error only requires the text to mention x-archive-path; the decoding errors' wording
  // is not fixed here.
  std::string name;
  std::map<std::string, std::string> headers;
  bool with_folder;
  std::string error;
};

class RefusedWrite : public ArchiveStoreTest, public ::testing::WithParamInterface<RefusedWriteCase> {};

TEST_P(RefusedWrite, FailsInTheDocumentedOrderWritingNothing) {
  const auto& c = GetParam();
  if (c.with_folder) {
    ASSERT_TRUE(store.accept_folder(folder_text("a")).has_value());
  }
  const std::string body = "body";
  const auto written = write_request(store, RawRequest{c.headers, body});
  ASSERT_FALSE(written.has_value());
  if (c.error.empty()) {
    EXPECT_NE(written.error().find("x-archive-path"), std::string::npos) << written.error();
  } else {
    EXPECT_EQ(written.error(), c.error);
  }
  if (c.with_folder) {
    // The accepted folder must stay empty, so no .part file or partial target was left.
    EXPECT_TRUE(fs::is_empty(scratch / "a"));
  }
}

using H = std::map<std::string, std::string>;

// A JSON content-type, matched case-insensitively and with parameters, is refused before the
// header is looked at. A header with a line break or raw UTF-8 counts as missing. Decoding errors
// come before the folder check, and the folder check comes before the segment rules. Then come the
// 1 to 6 segment count and each segment's own rule. A leading %2F yields an empty first segment.
INSTANTIATE_TEST_SUITE_P(
    Writes, RefusedWrite,
    ::testing::Values(
        RefusedWriteCase{"json_body", H{{"content-type", "application/json"}, {"x-archive-path", "a"}}, true,
                         "expected raw bytes"},
        RefusedWriteCase{"json_body_with_charset",
                         H{{"content-type", "Application/JSON; charset=utf-8"}, {"x-archive-path", "a"}},
                         true, "expected raw bytes"},
        RefusedWriteCase{"json_body_before_missing_header", H{{"content-type", "application/json"}}, false,
                         "expected raw bytes"},
        RefusedWriteCase{"no_header", H{{"content-type", "application/octet-stream"}}, true,
                         "missing x-archive-path header"},
        RefusedWriteCase{"header_with_line_break", H{{"x-archive-path", "a\r\nb"}}, true,
                         "missing x-archive-path header"},
        RefusedWriteCase{"header_with_raw_utf8", H{{"x-archive-path", "\xC3\xA9"}}, true,
                         "missing x-archive-path header"},
        RefusedWriteCase{"bad_escape_before_folder_check", H{{"x-archive-path", "a%zz"}}, false, ""},
        RefusedWriteCase{"invalid_utf8_before_folder_check", H{{"x-archive-path", "a%FF"}}, false, ""},
        RefusedWriteCase{"no_folder_before_segment_rules", H{{"x-archive-path", "../x"}}, false,
                         "no archive folder chosen"},
        RefusedWriteCase{"seven_segments", H{{"x-archive-path", "1/2/3/4/5/6/7"}}, true,
                         "path must have 1 to 6 segments"},
        RefusedWriteCase{"parent_escape", H{{"x-archive-path", "..%2F..%2Fescape"}}, true,
                         "unsafe path segment: .."},
        RefusedWriteCase{"absolute_path", H{{"x-archive-path", "%2Fetc%2Fpasswd"}}, true,
                         "unsafe path segment: "},
        RefusedWriteCase{"colon", H{{"x-archive-path", "a%2Fb:c"}}, true, "unsafe path segment: b:c"}),
    [](const auto& info) { return info.param.name; });

TEST_F(ArchiveStoreTest, WritingIntoAPoisonedStateFails) {
  ASSERT_TRUE(store.accept_folder(folder_text("a")).has_value());
  poison(state);
  EXPECT_EQ(write("f", "x").error(), "archive state poisoned");
}

TEST_F(ArchiveStoreTest, AFailingFreeSpaceQueryFailsTheWriteWithItsText) {
  ASSERT_TRUE(store.accept_folder(folder_text("a")).has_value());
  disk.free = std::unexpected(Error{"Input/output error"});
  EXPECT_EQ(write("f", "x").error(), "Input/output error");
}

TEST_F(ArchiveStoreTest, AWriteLandsWithSizeHashAndPath) {
  ASSERT_TRUE(store.accept_folder(folder_text("a")).has_value());
  // Each %2F splits a segment and %20 decodes to a space, so the five segments become nested
  // folders below a, all created by the write.
  const auto written = write("Ada%20L%2FWS-1%2F2026-12-15%2FScreenshots%2F10-00-00_k.png", "abc");
  ASSERT_TRUE(written.has_value()) << written.error();
  const fs::path target = scratch / "a/Ada L/WS-1/2026-12-15/Screenshots/10-00-00_k.png";
  EXPECT_EQ(written->size, 3u);
  EXPECT_EQ(written->sha256, k_abc_sha256);
  EXPECT_EQ(written->path, target.string());
  EXPECT_EQ(read_file(target), "abc");
  // The body goes to a .part file first, and a finished write leaves only the target.
  EXPECT_FALSE(fs::exists(target.string() + ".part"));
}

TEST_F(ArchiveStoreTest, AWriteWithoutContentTypeIsRaw) {
  ASSERT_TRUE(store.accept_folder(folder_text("a")).has_value());
  // A request with no content-type header at all is treated as raw bytes. The empty body is
  // written and reported with the empty hash.
  const auto written = write("e", "", std::nullopt);
  ASSERT_TRUE(written.has_value()) << written.error();
  EXPECT_EQ(written->size, 0u);
  EXPECT_EQ(written->sha256, k_empty_sha256);
}

// The second, shorter body replaces the first entirely, so no tail of the longer file remains.
TEST_F(ArchiveStoreTest, SavingTheSamePathTwiceReplacesTheFirstFile) {
  ASSERT_TRUE(store.accept_folder(folder_text("a")).has_value());
  ASSERT_TRUE(write("d%2Ff.bin", "a much longer first body").has_value());
  const auto second = write("d%2Ff.bin", "abc");
  ASSERT_TRUE(second.has_value()) << second.error();
  EXPECT_EQ(second->size, 3u);
  EXPECT_EQ(second->sha256, k_abc_sha256);
  EXPECT_EQ(read_file(scratch / "a/d/f.bin"), "abc");
}

// Removing deep takes the archive folder with it, and the next write recreates the whole chain.
TEST_F(ArchiveStoreTest, ADeletedArchiveFolderIsRecreatedByTheNextWrite) {
  ASSERT_TRUE(store.accept_folder(folder_text("deep/a")).has_value());
  fs::remove_all(scratch / "deep");
  const auto written = write("x%2Fy.bin", "abc");
  ASSERT_TRUE(written.has_value()) << written.error();
  EXPECT_EQ(read_file(scratch / "deep/a/x/y.bin"), "abc");
  // Free space was asked of the nearest folder that still existed.
  EXPECT_EQ(disk.queried.back(), scratch.path());
}

// A directory link inside the archive is refused by its segment name, and the folder outside stays
// empty.
TEST_F(ArchiveStoreTest, ALinkInsideTheArchiveIsRefusedAndNothingIsWrittenThroughIt) {
  ASSERT_TRUE(store.accept_folder(folder_text("a")).has_value());
  fs::create_directories(scratch / "outside");
  fs::create_directory_symlink(scratch / "outside", scratch / "a/emp");
  const auto written = write("emp%2Ff.bin", "abc");
  ASSERT_FALSE(written.has_value());
  EXPECT_EQ(written.error(), "unsafe path segment: emp");
  EXPECT_TRUE(fs::is_empty(scratch / "outside"));
}

// A file link at the target name is replaced by a regular file, and the file it pointed to keeps
// its content.
TEST_F(ArchiveStoreTest, ALinkAtTheTargetNameIsReplacedNotWrittenThrough) {
  ASSERT_TRUE(store.accept_folder(folder_text("a")).has_value());
  write_file(scratch / "outside.txt", "keep");
  fs::create_symlink(scratch / "outside.txt", scratch / "a/f.bin");
  ASSERT_TRUE(write("f.bin", "abc").has_value());
  EXPECT_EQ(read_file(scratch / "outside.txt"), "keep");
  EXPECT_FALSE(fs::is_symlink(scratch / "a/f.bin"));
  EXPECT_EQ(read_file(scratch / "a/f.bin"), "abc");
}

// A link at the temporary .part name is refused and reported with the target's last segment; the
// link's target is left alone.
TEST_F(ArchiveStoreTest, ALinkAtThePartNameIsRefused) {
  ASSERT_TRUE(store.accept_folder(folder_text("a")).has_value());
  write_file(scratch / "outside.txt", "keep");
  fs::create_symlink(scratch / "outside.txt", scratch / "a/f.bin.part");
  EXPECT_EQ(write("f.bin", "abc").error(), "unsafe path segment: f.bin");
  EXPECT_EQ(read_file(scratch / "outside.txt"), "keep");
}

// A non-empty folder at the target name makes the write fail with the system's is-a-directory
// text. The .part file written before that is removed.
TEST_F(ArchiveStoreTest, AFailedRenameRemovesTheTemporaryFile) {
  ASSERT_TRUE(store.accept_folder(folder_text("a")).has_value());
  fs::create_directories(scratch / "a/taken/inner");  // a non-empty folder at the target name
  const auto written = write("taken", "abc");
  ASSERT_FALSE(written.has_value());
  EXPECT_EQ(written.error(), "Is a directory");
  EXPECT_FALSE(fs::exists(scratch / "a/taken.part"));
}

TEST_F(ArchiveStoreTest, AFileWhereAFolderMustGoFailsWithTheSystemText) {
  ASSERT_TRUE(store.accept_folder(folder_text("a")).has_value());
  // A regular file where an intermediate folder must be created fails with the system's
  // not-a-directory text, with no prefix.
  write_file(scratch / "a/emp", "x");
  EXPECT_EQ(write("emp%2Ff.bin", "abc").error(), "Not a directory");
}

}  // namespace
}  // namespace varnel
