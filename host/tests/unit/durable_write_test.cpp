/*
 * Tests durable_write and replace_file, which write bytes into a ".part" file beside the target
 * and then rename it onto the final name. A parameterised suite uses FailingFiles to fail one
 * operation at a time. It checks that the part file is gone and that the old file keeps its
 * content and inode, unless the failure came after the rename. Other tests pin the process umask
 * with PinnedUmask to check the permission bits of new files and folders. They also check that a
 * symlink at the part name is refused, and that on a small real disk an oversized write gives back
 * all its space.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "archive/durable_write.hpp"
#include "failing_files.hpp"
#include "fakes.hpp"
#include "small_disk.hpp"
#include "test_files.hpp"

namespace varnel {
namespace {

namespace fs = std::filesystem;
using testing::FailingFiles;
using testing::read_file;
using testing::ScratchDir;
using testing::SmallDisk;
using testing::write_file;

// lstat does not follow a symlink, so this reports the link's own inode. A missing path gives 0.
ino_t inode_of(const fs::path& path) {
  struct stat st{};
  return ::lstat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// The 07777 mask keeps the permission, setuid, setgid and sticky bits and drops the file-type
// bits, so the result compares directly with literals such as 0600. A failed lstat gives 0.
mode_t access_of(const fs::path& path) {
  struct stat st{};
  return ::lstat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// Restores the process's umask when a test that pins it ends.
class PinnedUmask {
public:
  // umask returns the mask it replaces, and the destructor puts that mask back. Copying is deleted
  // so the restore happens exactly once.
  explicit PinnedUmask(mode_t mask) : m_previous(::umask(mask)) {}
  ~PinnedUmask() { ::umask(m_previous); }
  PinnedUmask(const PinnedUmask&) = delete;
  PinnedUmask& operator=(const PinnedUmask&) = delete;

private:
  mode_t m_previous;
};

const std::string k_old = "the old content, which must survive";

struct FailureCase {
  std::string name;
  std::function<void(FailingFiles&)> arrange;
  std::string error;
  bool renamed;  // the failure came after the new content took the final name
};

class FailedReplacement : public ::testing::TestWithParam<FailureCase> {};

// Each failure case runs twice, once for a new target and once for an existing one. Every injected
// failure is therefore checked against both outcomes.
TEST_P(FailedReplacement, RemovesItsPartFileAndLeavesTheOldFileAlone) {
  const auto& c = GetParam();
  // The 64 KiB body is larger than the 5000-byte and 1-byte budgets, so those cases make short
  // writes before the failing one.
  const std::string body(64 * 1024, 'n');
  for (const bool had_file : {false, true}) {
    SCOPED_TRACE(had_file ? "replacing an existing file" : "writing a new file");
    ScratchDir scratch;
    const fs::path target = scratch / "d/f.bin";
    if (had_file) write_file(target, k_old);
    // Comparing inodes shows that the old file was left in place and not swapped for a copy with
    // the same bytes. With no prior file this is 0 and goes unused.
    const ino_t inode_before = inode_of(target);
    FailingFiles files;
    c.arrange(files);

    const auto written = durable_write(scratch.path(), {"d", "f.bin"}, body, files);

    ASSERT_FALSE(written.has_value());
    EXPECT_EQ(written.error(), c.error);
    // The part file sits in the target's own folder "d", under the target name plus ".part".
    EXPECT_FALSE(fs::exists(scratch / "d/f.bin.part"));
    // Only the folder-flush case fails after the rename, so the new body already holds the final
    // name even though an error is returned.
    if (c.renamed) {
      EXPECT_EQ(read_file(target), body);
    } else if (had_file) {
      EXPECT_EQ(read_file(target), k_old);
      EXPECT_EQ(inode_of(target), inode_before);
    } else {
      EXPECT_FALSE(fs::exists(target));
    }
  }
}

// Each case sets one FailingFiles field. The expected text is the system's message for the
// injected error. With write_error 0 the failing write returns 0, and durable_write must report
// that as an input/output error.
INSTANTIATE_TEST_SUITE_P(
    DurableWrite, FailedReplacement,
    ::testing::Values(
        FailureCase{"first_write_finds_the_disk_full", [](FailingFiles& f) { f.write_budget = 0; },
                    "No space left on device", false},
        FailureCase{"short_write_then_full_disk", [](FailingFiles& f) { f.write_budget = 5000; },
                    "No space left on device", false},
        FailureCase{"short_write_then_no_progress",
                    [](FailingFiles& f) {
                      // 5000 bytes land, then the next write makes no progress.
                      f.write_budget = 5000;
                      f.write_error = 0;
                    },
                    "Input/output error", false},
        FailureCase{"short_write_then_quota",
                    [](FailingFiles& f) {
                      // One byte lands before the quota error, so even a tiny partial write must
                      // be cleaned up.
                      f.write_budget = 1;
                      f.write_error = EDQUOT;
                    },
                    "Disk quota exceeded", false},
        FailureCase{"flushing_the_file_fails", [](FailingFiles& f) { f.file_flush_error = EIO; },
                    "Input/output error", false},
        FailureCase{"closing_reports_a_late_write_error", [](FailingFiles& f) { f.close_error = ENOSPC; },
                    "No space left on device", false},
        FailureCase{"rename_fails", [](FailingFiles& f) { f.rename_error = EXDEV; },
                    "Invalid cross-device link", false},
        FailureCase{"flushing_the_folder_fails", [](FailingFiles& f) { f.folder_flush_error = EIO; },
                    "Input/output error", true}),
    [](const auto& info) { return info.param.name; });

struct AccessCase {
  std::string name;
  FileAccess access;
  mode_t mode;
};

class ReplacedFileAccess : public ::testing::TestWithParam<AccessCase> {};

// A zero umask means the mode observed comes only from what replace_file requests, not from the
// process mask.
TEST_P(ReplacedFileAccess, ComesFromCreationEvenOverAStalePartFile) {
  const auto& c = GetParam();
  const PinnedUmask umask(0);
  ScratchDir scratch;
  // A part file that an earlier crash left behind, open to everyone.
  write_file(scratch / "f.part", "stale");
  // The stale part file is made mode 0777. This shows that the replaced file's mode comes from
  // FileAccess, not from whatever already sat at the part name.
  fs::permissions(scratch / "f.part", fs::perms::all);
  ASSERT_TRUE(replace_file(scratch.path(), "f", "body", c.access).has_value());
  EXPECT_EQ(read_file(scratch / "f"), "body");
  EXPECT_EQ(access_of(scratch / "f"), c.mode);
  EXPECT_FALSE(fs::exists(scratch / "f.part"));
}

INSTANTIATE_TEST_SUITE_P(DurableWrite, ReplacedFileAccess,
                         ::testing::Values(AccessCase{"owner_only", FileAccess::owner_only, 0600},
                                           AccessCase{"readable_by_all", FileAccess::readable_by_all, 0644}),
                         [](const auto& info) { return info.param.name; });

// The host runs with mask 077 so that its own files are private; the archive is the user's
// folder, whose files and new folders keep the mask the user started the host with.
TEST(DurableWrite, ArchiveFilesAndNewFoldersKeepTheUsersMaskUnderThePrivateProcessMask) {
  struct Case {
    mode_t user_mask, file, folder;
  };
  // With the process mask pinned at 077, every result would be 0600 or 0700 unless
  // set_archive_creation_mask took effect.
  const PinnedUmask umask(077);
  // Files get 0666 minus the user mask and folders 0777 minus it. For example, mask 027 gives 0640
  // and 0750.
  for (const Case c : {Case{022, 0644, 0755}, Case{027, 0640, 0750}, Case{077, 0600, 0700}}) {
    SCOPED_TRACE(c.user_mask);
    set_archive_creation_mask(c.user_mask);
    ScratchDir scratch;
    ASSERT_TRUE(durable_write(scratch.path(), {"Ann", "2026-12-15", "shot.jpg"}, "jpeg").has_value());
    EXPECT_EQ(access_of(scratch / "Ann" / "2026-12-15" / "shot.jpg"), c.file);
    EXPECT_EQ(access_of(scratch / "Ann"), c.folder);
    EXPECT_EQ(access_of(scratch / "Ann" / "2026-12-15"), c.folder);
    // What the host keeps for itself stays private whatever the user's mask.
    ASSERT_TRUE(replace_file(scratch.path(), "settings", "{}", FileAccess::owner_only).has_value());
    EXPECT_EQ(access_of(scratch / "settings"), 0600u);
  }
  // The archive mask is set back to 022 so that later tests see that value.
  set_archive_creation_mask(022);
}

// The part name is a symlink to a file outside the target. replace_file must fail with an error
// naming the segment, leave the link in place, and leave the linked file's content unchanged.
TEST(DurableWrite, ALinkAtThePartNameIsRefusedAndLeftAlone) {
  ScratchDir scratch;
  write_file(scratch / "outside.txt", "keep");
  fs::create_symlink(scratch / "outside.txt", scratch / "f.part");
  const auto replaced = replace_file(scratch.path(), "f", "body", FileAccess::owner_only);
  ASSERT_FALSE(replaced.has_value());
  EXPECT_EQ(replaced.error(), "unsafe path segment: f");
  EXPECT_TRUE(fs::is_symlink(scratch / "f.part"));
  EXPECT_EQ(read_file(scratch / "outside.txt"), "keep");
}

TEST(DurableWriteOnARealFullDisk, GivesBackEveryByteAndKeepsTheOldFile) {
  ScratchDir scratch;
  SmallDisk disk(scratch / "disk", 1 << 20);
  // SmallDisk mounts a 1 MiB filesystem. If mounting fails, the test is skipped, unless
  // every_test_required() is set, in which case it fails.
  if (!disk.mounted()) {
    if (testing::every_test_required()) FAIL() << disk.why();
    GTEST_SKIP() << disk.why();
  }
  write_file(disk.path() / "kept.bin", k_old);
  // 2 << 20 is 2 MiB.
  const std::string body(2 << 20, 'x');  // twice what the disk holds
  for (const std::string name : {"kept.bin", "new.bin"}) {
    SCOPED_TRACE(name);
    const std::uint64_t free_before = disk.free_bytes();
    const auto written = durable_write(disk.path(), {name}, body);
    ASSERT_FALSE(written.has_value());
    EXPECT_EQ(written.error(), "No space left on device");
    EXPECT_FALSE(fs::exists(disk.path() / (name + ".part")));
    // Equal free space before and after shows that every block taken by the partial part file was
    // released.
    EXPECT_EQ(disk.free_bytes(), free_before);
  }
  EXPECT_EQ(read_file(disk.path() / "kept.bin"), k_old);
  EXPECT_FALSE(fs::exists(disk.path() / "new.bin"));
}

}  // namespace
}  // namespace varnel
