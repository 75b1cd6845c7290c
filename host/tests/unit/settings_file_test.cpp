/*
 * Tests the archive settings file. serialize_settings must give exact bytes, and parse_settings
 * must accept only one JSON object whose folder is a string or null. save_settings and
 * load_settings work on a file under environment.config_dir. A save is expected to write a new
 * private file and rename it over the old one, so a reader of the old file still sees it whole. A
 * failed write, flush or rename must leave the old settings and no .part file; failures come from
 * FailingFiles or, where the system allows, a real small filesystem.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "archive/settings_file.hpp"
#include "failing_files.hpp"
#include "fakes.hpp"
#include "small_disk.hpp"
#include "test_files.hpp"

namespace varnel {
namespace {

using testing::FailingFiles;
using testing::FakeEnvironment;
using testing::read_file;
using testing::ScratchDir;
using testing::SmallDisk;
using testing::write_file;

struct SerializeCase {
  std::string name;
  StoredSettings settings;
  std::string bytes;
};

class SettingsBytes : public ::testing::TestWithParam<SerializeCase> {};

// The exact form uses a two-space indent and has no trailing newline.
TEST_P(SettingsBytes, AreExactlyTheDocumentedForm) {
  EXPECT_EQ(serialize_settings(GetParam().settings), GetParam().bytes);
}

// Quotes and backslashes are escaped and valid UTF-8 is kept as is. An invalid byte becomes the
// three-byte UTF-8 replacement character.
INSTANTIATE_TEST_SUITE_P(
    Settings, SettingsBytes,
    ::testing::Values(
        SerializeCase{"folder", {"/home/ada/Archive"}, "{\n  \"folder\": \"/home/ada/Archive\"\n}"},
        SerializeCase{"no_folder", {std::nullopt}, "{\n  \"folder\": null\n}"},
        SerializeCase{
            "quotes_and_backslashes_escaped", {"/a \"b\"\\c"}, "{\n  \"folder\": \"/a \\\"b\\\"\\\\c\"\n}"},
        SerializeCase{
            "non_ascii_kept", {"/home/j\xC3\xBCrgen"}, "{\n  \"folder\": \"/home/j\xC3\xBCrgen\"\n}"},
        SerializeCase{"invalid_utf8_replaced", {"/x\xFFy"}, "{\n  \"folder\": \"/x\xEF\xBF\xBDy\"\n}"}),
    [](const auto& info) { return info.param.name; });

struct ParseCase {
  std::string name;
  std::string text;
  std::optional<StoredSettings> settings;  // nullopt: unusable
};

class SettingsParsing : public ::testing::TestWithParam<ParseCase> {};

TEST_P(SettingsParsing, ReadsTheFolderOrRejectsTheFile) {
  const auto& c = GetParam();
  const auto parsed = parse_settings(c.text);
  if (c.settings) {
    ASSERT_TRUE(parsed.has_value()) << parsed.error();
    EXPECT_EQ(*parsed, *c.settings);
  } else {
    EXPECT_FALSE(parsed.has_value());
  }
}

// Trailing white space is allowed; anything else after the object is not. Unknown members are
// ignored, and a missing or null folder both mean no folder.
INSTANTIATE_TEST_SUITE_P(
    Settings, SettingsParsing,
    ::testing::Values(ParseCase{"written_form", "{\n  \"folder\": \"/srv/a\"\n}", StoredSettings{"/srv/a"}},
                      ParseCase{"compact", "{\"folder\":\"/srv/a\"}", StoredSettings{"/srv/a"}},
                      ParseCase{"null_folder", "{\"folder\":null}", StoredSettings{}},
                      ParseCase{"missing_folder", "{}", StoredSettings{}},
                      ParseCase{"other_members_ignored", "{\"theme\":3,\"folder\":\"/a\",\"x\":[1]}",
                                StoredSettings{"/a"}},
                      ParseCase{"white_space_after", "{\"folder\":\"/a\"}\n\t  \r\n", StoredSettings{"/a"}},
                      ParseCase{"text_after_object", "{\"folder\":\"/a\"} x", std::nullopt},
                      ParseCase{"second_object_after", "{\"folder\":\"/a\"}{}", std::nullopt},
                      ParseCase{"not_an_object", "[\"/a\"]", std::nullopt},
                      ParseCase{"bare_string", "\"/a\"", std::nullopt},
                      ParseCase{"folder_is_number", "{\"folder\":42}", std::nullopt},
                      ParseCase{"folder_is_object", "{\"folder\":{}}", std::nullopt},
                      ParseCase{"folder_is_bool", "{\"folder\":false}", std::nullopt},
                      ParseCase{"empty_file", "", std::nullopt},
                      ParseCase{"truncated", "{\"folder\":\"/a", std::nullopt},
                      ParseCase{"not_utf8", "{\"folder\":\"/a\xFF\"}", std::nullopt}),
    [](const auto& info) { return info.param.name; });

class SettingsFileOnDisk : public ::testing::Test {
protected:
  ScratchDir scratch;
  FakeEnvironment environment;
  void SetUp() override { environment.config_dir = scratch / "config"; }
  // The settings live in an application folder under config_dir, which resolve_settings_path is
  // expected to create.
  std::filesystem::path file() { return scratch / "config/com.varnelpro.screenmonitor/archive.json"; }
};

// Keeps the permission bits together with setuid, setgid and sticky, so a stray extra bit fails
// the exact 0600 and 0700 checks; a failed stat gives 0.
mode_t access_of(const std::filesystem::path& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

TEST_F(SettingsFileOnDisk, ResolvingThePathCreatesTheApplicationFolder) {
  const auto path = resolve_settings_path(environment);
  ASSERT_TRUE(path.has_value()) << path.error();
  EXPECT_EQ(*path, file());
  EXPECT_TRUE(std::filesystem::is_directory(file().parent_path()));
}

TEST_F(SettingsFileOnDisk, SavedSettingsReadBackTheSame) {
  // Both a folder and no folder must round-trip, and the file must hold exactly the serialized
  // bytes.
  for (const StoredSettings& settings : {StoredSettings{"/srv/archive folder"}, StoredSettings{}}) {
    ASSERT_TRUE(save_settings(environment, settings).has_value());
    EXPECT_EQ(read_file(file()), serialize_settings(settings));
    const auto loaded = load_settings(environment);
    ASSERT_TRUE(loaded.has_value()) << loaded.error();
    EXPECT_EQ(*loaded, settings);
  }
}

// An old file of over 4096 bytes must leave no tail after the 20-byte new one.
TEST_F(SettingsFileOnDisk, SavingReplacesALongerOldFileCompletely) {
  write_file(file(), std::string(4096, ' ') + "{\"folder\":\"/old/and/very/long\"}");
  ASSERT_TRUE(save_settings(environment, StoredSettings{"/n"}).has_value());
  EXPECT_EQ(read_file(file()), "{\n  \"folder\": \"/n\"\n}");
}

// A missing file is an error, not default settings.
TEST_F(SettingsFileOnDisk, MissingFileIsAnError) { EXPECT_FALSE(load_settings(environment).has_value()); }

// A regular file where the config folder should be makes resolving fail. An error in config_dir
// itself reaches load_settings with its text unchanged.
TEST_F(SettingsFileOnDisk, UnresolvableConfigFolderIsAnErrorForLoadAndSave) {
  write_file(scratch / "config", "a file where the folder should be");
  EXPECT_FALSE(resolve_settings_path(environment).has_value());
  EXPECT_FALSE(save_settings(environment, StoredSettings{"/a"}).has_value());
  environment.config_dir = std::unexpected(Error{"no home"});
  const auto loaded = load_settings(environment);
  ASSERT_FALSE(loaded.has_value());
  EXPECT_EQ(loaded.error(), "no home");
}

TEST_F(SettingsFileOnDisk, AFolderInPlaceOfTheFileFailsToSave) {
  std::filesystem::create_directories(file());
  const auto saved = save_settings(environment, StoredSettings{"/a"});
  ASSERT_FALSE(saved.has_value());
  // The system's own message for the failure must reach the error text.
  EXPECT_NE(saved.error().find("Is a directory"), std::string::npos) << saved.error();
}

TEST_F(SettingsFileOnDisk, SavingReplacesTheFileSoAReaderOfTheOldOneSeesItWhole) {
  const std::string old_text = "{\"folder\":\"/the/old/archive\"}";
  write_file(file(), old_text);
  // Opened before the save. Had the file been rewritten in place, reading from offset 0 afterwards
  // would show the new or truncated text.
  const int reader = ::open(file().c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  ASSERT_TRUE(save_settings(environment, StoredSettings{"/n"}).has_value());
  std::string seen(256, '\0');
  const ssize_t n = ::pread(reader, seen.data(), seen.size(), 0);
  ::close(reader);
  ASSERT_GE(n, 0);
  seen.resize(static_cast<std::size_t>(n));
  EXPECT_EQ(seen, old_text);
  EXPECT_EQ(read_file(file()), "{\n  \"folder\": \"/n\"\n}");
}

TEST_F(SettingsFileOnDisk, TheFileAndANewSettingsFolderAreTheOwnersAlone) {
  const mode_t previous = ::umask(0);  // only the creation modes may decide
  const auto saved = save_settings(environment, StoredSettings{"/a"});
  ::umask(previous);
  // The umask was restored before this check, since a failing ASSERT returns at once and would
  // otherwise leave later tests with a zero umask.
  ASSERT_TRUE(saved.has_value()) << saved.error();
  EXPECT_EQ(access_of(file()), 0600u);
  EXPECT_EQ(access_of(file().parent_path()), 0700u);
}

// The old file and a stale .part both start as 0777. The new file must be 0600 whatever they had,
// and the leftover .part must be gone.
TEST_F(SettingsFileOnDisk, AFileThatWasOpenToOthersIsReplacedByAPrivateOne) {
  write_file(file(), "{}");
  write_file(file().string() + ".part", "left by a crash");
  std::filesystem::permissions(file(), std::filesystem::perms::all);
  std::filesystem::permissions(file().string() + ".part", std::filesystem::perms::all);
  ASSERT_TRUE(save_settings(environment, StoredSettings{"/a"}).has_value());
  EXPECT_EQ(access_of(file()), 0600u);
  EXPECT_FALSE(std::filesystem::exists(file().string() + ".part"));
}

// error is the system message expected after the fixed prefix.
struct FailedSaveCase {
  std::string name;
  std::function<void(FailingFiles&)> arrange;
  std::string error;
};

class FailedSettingsSave : public SettingsFileOnDisk, public ::testing::WithParamInterface<FailedSaveCase> {};

TEST_P(FailedSettingsSave, KeepsThePreviousSettingsAndNoTemporaryFile) {
  // This first save goes to the real files; only the second save uses the injected failures.
  ASSERT_TRUE(save_settings(environment, StoredSettings{"/the/old/archive"}).has_value());
  const std::string before = read_file(file());
  FailingFiles files;
  GetParam().arrange(files);
  const auto saved = save_settings(environment, StoredSettings{"/the/new/archive"}, files);
  ASSERT_FALSE(saved.has_value());
  EXPECT_EQ(saved.error(), "cannot save the settings file: " + GetParam().error);
  EXPECT_EQ(read_file(file()), before);
  EXPECT_FALSE(std::filesystem::exists(file().string() + ".part"));
  const auto loaded = load_settings(environment);
  ASSERT_TRUE(loaded.has_value()) << loaded.error();
  EXPECT_EQ(loaded->folder, "/the/old/archive");
}

// Each case fails one step: a write budget of 7, the flush, or the final rename.
INSTANTIATE_TEST_SUITE_P(
    Settings, FailedSettingsSave,
    ::testing::Values(FailedSaveCase{"disk_full_mid_write", [](FailingFiles& f) { f.write_budget = 7; },
                                     "No space left on device"},
                      FailedSaveCase{"flush_fails", [](FailingFiles& f) { f.file_flush_error = EIO; },
                                     "Input/output error"},
                      FailedSaveCase{"rename_fails", [](FailingFiles& f) { f.rename_error = EROFS; },
                                     "Read-only file system"}),
    [](const auto& info) { return info.param.name; });

TEST_F(SettingsFileOnDisk, OnARealFullDiskTheOldSettingsSurvive) {
  // A 1 MiB filesystem at the config folder. If it cannot be mounted, the test is skipped unless
  // every test is required to run.
  SmallDisk disk(scratch / "config", 1 << 20);
  if (!disk.mounted()) {
    if (testing::every_test_required()) FAIL() << disk.why();
    GTEST_SKIP() << disk.why();
  }
  ASSERT_TRUE(save_settings(environment, StoredSettings{"/the/old/archive"}).has_value());
  const std::string before = read_file(file());
  // Fills the remaining space, so the next save has no room for a new file.
  disk.fill("filler");
  // Longer than the page the old file holds, so an in-place rewrite could not fit either.
  const std::string long_folder = "/" + std::string(6000, 'a');
  const auto saved = save_settings(environment, StoredSettings{long_folder});
  ASSERT_FALSE(saved.has_value());
  EXPECT_EQ(saved.error(), "cannot save the settings file: No space left on device");
  EXPECT_EQ(read_file(file()), before);
  EXPECT_FALSE(std::filesystem::exists(file().string() + ".part"));
}

}  // namespace
}  // namespace varnel
