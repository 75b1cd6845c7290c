#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "archive/archive_commands.hpp"
#include "archive/archive_verifier.hpp"
#include "archive/checksum_list.hpp"
#include "command_fixture.hpp"
#include "failing_files.hpp"
#include "fakes.hpp"
#include "test_files.hpp"

namespace varnel {
namespace {

namespace fs = std::filesystem;
using testing::FailingFiles;
using testing::FakePlatform;
using testing::read_file;
using testing::ScratchDir;
using testing::write_file;

using Names = std::vector<std::string>;

const Names k_day1 = {"Ann (PC-1)", "2025-01-02", "Recordings"};
const Names k_day2 = {"Ann (PC-1)", "2025-01-03", "Screenshots"};

Names in(Names folder, const std::string& name) {
  folder.push_back(name);
  return folder;
}

class VerifySavedFiles : public ::testing::Test {
protected:
  ScratchDir scratch;
  VerifyProgress progress;

  void SetUp() override {
    for (const auto& [folder, name, body] : std::vector<std::tuple<Names, std::string, std::string>>{
             {k_day1, "09-00-00_r1.mp4", std::string(3 * 1024 * 1024 + 5, 'r')},
             {k_day1, "10-00-00_r2.mp4", "second recording"},
             {k_day2, "11-00-00_s1.jpg", "a screenshot"},
             {k_day2, "11-00-05_s2.jpg", "another screenshot"}})
      ASSERT_TRUE(durable_write(scratch.path(), in(folder, name), body));
  }
  fs::path file(const std::string& relative) const { return scratch / relative; }
  VerifyReport verify() {
    auto report = verify_archive(scratch.path(), progress);
    if (!report) throw std::runtime_error(report.error());
    return *report;
  }
};

const std::string k_r1 = "Ann (PC-1)/2025-01-02/Recordings/09-00-00_r1.mp4";
const std::string k_r2 = "Ann (PC-1)/2025-01-02/Recordings/10-00-00_r2.mp4";
const std::string k_s1 = "Ann (PC-1)/2025-01-03/Screenshots/11-00-00_s1.jpg";
const std::string k_s2 = "Ann (PC-1)/2025-01-03/Screenshots/11-00-05_s2.jpg";

TEST_F(VerifySavedFiles, UntouchedCopiesAreAllVerifiedWithTheirBytesCounted) {
  const auto report = verify();
  EXPECT_EQ(report.verified, (Names{k_r1, k_r2, k_s1, k_s2}));
  EXPECT_TRUE(report.missing.empty());
  EXPECT_TRUE(report.altered.empty());
  EXPECT_TRUE(report.unlisted.empty());
  EXPECT_FALSE(report.cancelled);
  EXPECT_EQ(progress.files_done, 4u);
  EXPECT_EQ(progress.files_total, 4u);
  const std::uint64_t bytes = 3 * 1024 * 1024 + 5 + 16 + 12 + 18;
  EXPECT_EQ(progress.bytes_total, bytes);
  EXPECT_EQ(progress.bytes_done, bytes);
}

struct DamageCase {
  std::string name;
  std::function<void(const fs::path& root)> damage;
  Names missing;
  Names altered;
  Names unlisted;
};

class DamagedArchive : public VerifySavedFiles, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedArchive, ReportsExactlyWhatChangedByName) {
  const auto& c = GetParam();
  c.damage(scratch.path());
  const auto report = verify();
  EXPECT_EQ(report.missing, c.missing);
  EXPECT_EQ(report.altered, c.altered);
  EXPECT_EQ(report.unlisted, c.unlisted);
  Names verified;
  for (const auto& name : {k_r1, k_r2, k_s1, k_s2})
    if (std::find(c.missing.begin(), c.missing.end(), name) == c.missing.end() &&
        std::find(c.altered.begin(), c.altered.end(), name) == c.altered.end())
      verified.push_back(name);
  EXPECT_EQ(report.verified, verified);
}

void flip_byte(const fs::path& file, std::size_t at) {
  std::string bytes = read_file(file);
  bytes[at] = static_cast<char>(bytes[at] ^ 0x01);
  write_file(file, bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Damage, DamagedArchive,
    ::testing::Values(
        DamageCase{"one_byte_altered_deep_inside",
                   [](const fs::path& r) { flip_byte(r / k_r1, 2 * 1024 * 1024); },
                   {},
                   {k_r1},
                   {}},
        DamageCase{"one_deleted", [](const fs::path& r) { fs::remove(r / k_s2); }, {k_s2}, {}, {}},
        DamageCase{"one_altered_and_one_deleted",
                   [](const fs::path& r) {
                     flip_byte(r / k_s1, 0);
                     fs::remove(r / k_r2);
                   },
                   {k_r2},
                   {k_s1},
                   {}},
        DamageCase{"cut_short", [](const fs::path& r) { fs::resize_file(r / k_r2, 3); }, {}, {k_r2}, {}},
        DamageCase{"a_stranger_added",
                   [](const fs::path& r) { write_file(r / "Ann (PC-1)/2025-01-03/Screenshots/x.jpg", "x"); },
                   {},
                   {},
                   {"Ann (PC-1)/2025-01-03/Screenshots/x.jpg"}},
        DamageCase{"a_file_in_a_folder_without_a_list",
                   [](const fs::path& r) { write_file(r / "Other/notes.txt", "n"); },
                   {},
                   {},
                   {"Other/notes.txt"}},
        DamageCase{"a_link_in_place_of_a_copy",
                   [](const fs::path& r) {
                     fs::copy_file(r / k_s1, r / "elsewhere.jpg");
                     fs::remove(r / k_s1);
                     fs::create_symlink(r / "elsewhere.jpg", r / k_s1);
                   },
                   {},
                   {k_s1},
                   {"elsewhere.jpg"}},
        DamageCase{"a_list_naming_a_file_outside_its_folder",
                   [](const fs::path& r) {
                     write_file(r / "outside.txt", "o");
                     const fs::path list = r / "Ann (PC-1)/2025-01-02/Recordings/SHA256SUMS";
                     write_file(list, read_file(list) + std::string(64, '0') + "  ../../../outside.txt\n");
                   },
                   {},
                   {},
                   {"outside.txt"}},
        DamageCase{"the_hosts_own_files_are_not_reported",
                   [](const fs::path& r) {
                     write_file(r / "Ann (PC-1)/2025-01-02/Recordings/12-00-00_r3.mp4.part", "half");
                     write_file(r / "Ann (PC-1)/2025-01-02/Recordings/SHA256SUMS.part", "half");
                     write_file(r / ".varnelteam-write-test", "ok");
                   },
                   {},
                   {},
                   {}}),
    [](const auto& info) { return info.param.name; });

TEST_F(VerifySavedFiles, AFileSavedJustBeforeAStopIsReportedUnlistedNotAlteredAndTheRetryListsIt) {
  FailingFiles stopping;
  stopping.rename_error = EIO;
  stopping.rename_only_to = "SHA256SUMS";
  ASSERT_FALSE(durable_write(scratch.path(), in(k_day2, "12-00-00_s3.jpg"), "third", stopping));

  auto report = verify();
  EXPECT_EQ(report.unlisted, Names{"Ann (PC-1)/2025-01-03/Screenshots/12-00-00_s3.jpg"});
  EXPECT_TRUE(report.missing.empty());
  EXPECT_TRUE(report.altered.empty());
  EXPECT_EQ(report.verified.size(), 4u);

  ASSERT_TRUE(durable_write(scratch.path(), in(k_day2, "12-00-00_s3.jpg"), "third"));
  report = verify();
  EXPECT_TRUE(report.unlisted.empty());
  EXPECT_EQ(report.verified.size(), 5u);
}

TEST_F(VerifySavedFiles, ACancelledCheckSaysSoAndReportsOnlyWhatItChecked) {
  progress.cancel = true;
  const auto report = verify();
  EXPECT_TRUE(report.cancelled);
  EXPECT_TRUE(report.verified.empty());
  EXPECT_TRUE(report.altered.empty());
  EXPECT_EQ(progress.files_total, 4u);
  EXPECT_EQ(progress.files_done, 0u);
}

// Through the bridge: the check runs on the worker; progress and cancel answer on the loop.
class VerifyCommands : public ::testing::Test, protected testing::CommandFixture {};

TEST_F(VerifyCommands, AnswerTheReportFromTheWorkerAndProgressFromTheLoop) {
  fake.environment.config_dir = scratch / "config";
  ASSERT_TRUE(register_archive_commands(table, ArchiveCommandDeps{store, fake.picker, {}}));
  ASSERT_TRUE(store->accept_folder((scratch / "archive").string()));
  ASSERT_TRUE(durable_write(scratch / "archive", in(k_day1, "a.mp4"), "aaaa"));
  ASSERT_TRUE(durable_write(scratch / "archive", in(k_day1, "b.mp4"), "bbbb"));
  write_file(scratch / "archive/Ann (PC-1)/2025-01-02/Recordings/b.mp4", "bbbB");

  const auto call = [&](const std::string& command) {
    std::optional<platform::BridgeResponse> response;
    table.dispatch({command, "POST", {}, ""}, [&](platform::BridgeResponse r) { response = std::move(r); });
    return response;
  };
  const auto before = call("archive_verify_progress");
  ASSERT_TRUE(before.has_value());
  EXPECT_EQ(Json::parse(before->body)["running"], false);

  std::optional<platform::BridgeResponse> report;
  table.dispatch({"archive_verify", "POST", {}, ""},
                 [&](platform::BridgeResponse r) { report = std::move(r); });
  EXPECT_FALSE(report.has_value());  // queued for the worker
  fake.run_pending();
  ASSERT_TRUE(report.has_value());
  ASSERT_EQ(report->status, 200) << report->body;
  EXPECT_EQ(report->body,
            R"({"verified":["Ann (PC-1)/2025-01-02/Recordings/a.mp4"],"missing":[],)"
            R"("altered":["Ann (PC-1)/2025-01-02/Recordings/b.mp4"],"unlisted":[],"cancelled":false})");
  const auto after = Json::parse(call("archive_verify_progress")->body);
  EXPECT_EQ(after["filesDone"], 2);
  EXPECT_EQ(after["filesTotal"], 2);
  EXPECT_EQ(after["bytesDone"], 8);
  EXPECT_EQ(after["bytesTotal"], 8);
  EXPECT_EQ(call("archive_verify_cancel")->status, 200);
}

}  // namespace
}  // namespace varnel
