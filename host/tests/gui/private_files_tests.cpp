/*
 * Tests make_private_folder, which must either leave the target folder in place with mode 0700 or
 * return an error. Each case gets a fresh mkdtemp folder under the system temp directory, and that
 * folder is removed when the case ends. mode_of uses lstat, so for a symlink it reads the link
 * itself and not its target. The cases cover missing parents created private, an existing 0755
 * folder tightened, a plain file refused, an existing parent left as it was, and a symlink refused
 * without touching the folder it points at.
 */
#include "private_files.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using varnel::gtk::make_private_folder;

// The 07777 mask keeps the permission, setuid, setgid and sticky bits and drops the file type
// bits, so a folder compares equal to 0700u.
mode_t mode_of(const fs::path& path) {
  struct stat info{};
  EXPECT_EQ(lstat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

// A scratch folder per case, created under the test's own umask (022 or the like).
class Scratch {
public:
  Scratch() {
    // mkdtemp overwrites the XXXXXX suffix in place, which is why it gets the string's writable
    // buffer.
    std::string pattern = (fs::temp_directory_path() / "vt-private-XXXXXX").string();
    root = mkdtemp(pattern.data());
  }
  // remove_all deletes the whole tree; copying is deleted so that two objects never remove the
  // same root.
  ~Scratch() { fs::remove_all(root); }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  fs::path root;
};

struct FolderCase {
  const char* name;
  // Prepares the scratch folder; returns the path to pass.
  std::function<fs::path(const fs::path&)> prepare;
  // Whether the call is expected to succeed; failing cases list no private folders, so only the
  // result is checked.
  bool made;
  // Folders below the scratch folder that end 0700 (when made).
  std::vector<std::string> private_folders;
};

class PrivateFolder : public testing::TestWithParam<FolderCase> {};

TEST_P(PrivateFolder, EndsOwnedAndClosedToOthersOrIsRefused) {
  Scratch scratch;
  const FolderCase& c = GetParam();
  const fs::path target = c.prepare(scratch.root);
  auto made = make_private_folder(target.string());
  EXPECT_EQ(made.has_value(), c.made) << (made ? "" : made.error());
  for (const auto& folder : c.private_folders) EXPECT_EQ(mode_of(scratch.root / folder), 0700u) << folder;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PrivateFolder,
    testing::Values(FolderCase{"MissingWithMissingParents",
                               [](const fs::path& root) { return root / "config" / "app"; },
                               true,
                               {"config", "config/app"}},
                    FolderCase{"LeftOpenByAnEarlierVersion",
                               [](const fs::path& root) {
                                 fs::create_directory(root / "app");
                                 fs::permissions(root / "app", fs::perms(0755));
                                 return root / "app";
                               },
                               true,
                               {"app"}},
                    FolderCase{"PlainFileInItsPlace",
                               [](const fs::path& root) {
                                 // The temporary stream is closed at the end of the statement, so
                                 // the file exists before the call.
                                 std::ofstream(root / "app") << "x";
                                 return root / "app";
                               },
                               false,
                               {}}),
    [](const testing::TestParamInfo<FolderCase>& info) { return std::string(info.param.name); });

TEST(PrivateFolder, LeavesAnExistingParentAsItIs) {
  Scratch scratch;
  fs::create_directory(scratch.root / "config");
  fs::permissions(scratch.root / "config", fs::perms(0755));
  // Only the folder the call creates is tightened; the existing 0755 parent keeps its mode.
  ASSERT_TRUE(make_private_folder((scratch.root / "config" / "app").string()));
  EXPECT_EQ(mode_of(scratch.root / "config"), 0755u);
  EXPECT_EQ(mode_of(scratch.root / "config" / "app"), 0700u);
}

TEST(PrivateFolder, RefusesALinkAndLeavesWhatItPointsAt) {
  Scratch scratch;
  fs::create_directory(scratch.root / "elsewhere");
  fs::permissions(scratch.root / "elsewhere", fs::perms(0755));
  // The link app points at elsewhere; the call must fail and elsewhere must keep 0755.
  fs::create_directory_symlink(scratch.root / "elsewhere", scratch.root / "app");
  EXPECT_FALSE(make_private_folder((scratch.root / "app").string()));
  EXPECT_EQ(mode_of(scratch.root / "elsewhere"), 0755u) << "the folder a link points at is not the host's";
}

}  // namespace
