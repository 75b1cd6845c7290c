/*
 * Drives the host's bridge commands through a command table with the archive and system modules
 * registered, over a FakePlatform and a scratch folder supplied by CommandFixture. call()
 * dispatches one request, runs worker and loop work until both are idle, and returns the single
 * response. Threading tests dispatch directly instead and step fake.threads and fake.loop by hand,
 * to show that disk work happens only on a worker and answers arrive only after the loop drains.
 * The cases cover 400 refusals with plain-text messages, the folder lifecycle, write_file answers,
 * device-name fallback, autostart reporting the state it reads back, and the folder picker's
 * outcomes, including store lifetime.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "app/system_commands.hpp"
#include "archive/archive_commands.hpp"
#include "command_fixture.hpp"
#include "fakes.hpp"

namespace varnel {
namespace {

namespace fs = std::filesystem;
using testing::FakePlatform;
using testing::ScratchDir;

class HostCommands : public ::testing::Test, protected testing::CommandFixture {
protected:
  // The host's whole command set: each module registers its own.
  Result<void> register_all() {
    // The archive module is registered first. If it fails, its error is returned and the system
    // module is never registered.
    if (auto added = register_archive_commands(table, ArchiveCommandDeps{store, fake.picker, {}}); !added)
      return added;
    return register_system_commands(table, fake.environment, fake.autostart);
  }

  void SetUp() override {
    // The config folder points into scratch before registering, so any config lookup resolves
    // there rather than failing with the fake's default error.
    fake.environment.config_dir = scratch / "config";
    ASSERT_TRUE(register_all());
  }

  // Some commands answer during dispatch, others only after queued work, so run_pending runs both.
  // A command that never answers throws, and the test fails at once.
  platform::BridgeResponse call(const std::string& command, const std::string& body = "",
                                std::map<std::string, std::string> headers = {}) {
    platform::BridgeRequest request{command, "POST", std::move(headers), body};
    std::optional<platform::BridgeResponse> response;
    table.dispatch(std::move(request), [&](platform::BridgeResponse r) { response = std::move(r); });
    fake.run_pending();
    if (!response) throw std::runtime_error(command + " gave no answer");
    return *response;
  }
  std::string folder(const std::string& name) { return (scratch / name).string(); }
  // Json dump gives the quoted, escaped JSON string form that commands use when they return text.
  static std::string quoted(const std::string& s) { return Json(s).dump(); }
};

TEST_F(HostCommands, EveryCommandIsRegistered) {
  for (const char* name :
       {"archive_get_folder", "archive_choose_folder", "archive_set_folder", "archive_clear_folder",
        "archive_free_space", "archive_write_file", "archive_save_from_service", "archive_verify",
        "archive_verify_progress", "archive_verify_cancel", "device_name", "autostart_get", "autostart_set"})
    EXPECT_TRUE(table.contains(name)) << name;
}

TEST_F(HostCommands, RegisteringThemTwiceFails) {
  // SetUp already filled the table, so registering either module again must fail.
  EXPECT_FALSE(register_archive_commands(table, ArchiveCommandDeps{store, fake.picker, {}}));
  EXPECT_FALSE(register_system_commands(table, fake.environment, fake.autostart));
}

// Each of these touches the disk: none may answer before the worker and then the loop ran.
TEST_F(HostCommands, CommandsThatTouchTheDiskRunOnTheWorkerAndAnswerOnTheLoop) {
  // All six requests are dispatched before anything runs. archive_write_file relies on
  // archive_set_folder having run first on the worker, so queue order matters.
  const std::string set_a = R"({"folder":)" + quoted(folder("A")) + "}";
  const std::vector<platform::BridgeRequest> requests = {
      {"archive_set_folder", "POST", {}, set_a},
      {"archive_free_space", "POST", {}, ""},
      {"archive_write_file", "POST", {{"x-archive-path", "f.bin"}}, "abc"},
      {"archive_clear_folder", "POST", {}, ""},
      {"autostart_set", "POST", {}, R"({"enabled":true})"},
      {"autostart_get", "POST", {}, ""},
  };
  std::vector<platform::BridgeResponse> responses;
  for (const auto& request : requests)
    table.dispatch(request, [&](platform::BridgeResponse r) { responses.push_back(std::move(r)); });
  EXPECT_TRUE(responses.empty());
  EXPECT_FALSE(fs::exists(folder("A")));  // no file work on the loop's thread
  EXPECT_FALSE(fake.autostart.enabled);
  fake.threads.run_spawned();
  // After run_spawned the file exists but responses is still empty, because answers are posted to
  // the loop.
  EXPECT_TRUE(responses.empty());  // done, but the answers wait for the loop
  EXPECT_TRUE(fs::exists(folder("A/f.bin")));
  fake.loop.drain();
  ASSERT_EQ(responses.size(), requests.size());
  for (const auto& response : responses) EXPECT_EQ(response.status, 200) << response.body;
  // Responses arrive in dispatch order: index 3 is clear_folder answering null, and index 5 is
  // autostart_get reading back the true set earlier on the worker.
  EXPECT_EQ(responses[0].body, quoted(folder("A")));  // in the order of the calls
  EXPECT_EQ(responses[3].body, "null");
  EXPECT_EQ(responses[5].body, "true");
}

TEST_F(HostCommands, FolderLifecycleThroughTheBridge) {
  EXPECT_EQ(call("archive_get_folder").body, "null");
  const auto set = call("archive_set_folder", R"({"folder":)" + quoted(folder("A")) + "}");
  EXPECT_EQ(set.status, 200);
  EXPECT_EQ(set.body, quoted(folder("A")));
  EXPECT_EQ(call("archive_get_folder").body, quoted(folder("A")));
  fake.disk.free = 5'000'000'000ULL;
  // The size comes straight from fake.disk.free, printed as a JSON number.
  EXPECT_EQ(call("archive_free_space").body, "5000000000");
  const auto cleared = call("archive_clear_folder");
  EXPECT_EQ(cleared.status, 200);
  EXPECT_EQ(cleared.body, "null");
  EXPECT_EQ(call("archive_get_folder").body, "null");
  // With no folder chosen, free_space answers with this text. Its status is not checked here.
  EXPECT_EQ(call("archive_free_space").body, "no archive folder chosen");
}

struct BadArgumentCase {
  std::string name;
  std::string command;
  std::string body;
  std::string error;
};

class HostCommandArguments : public HostCommands, public ::testing::WithParamInterface<BadArgumentCase> {};

// Every bad argument must give status 400, a text/plain body, and the exact message naming the
// argument.
TEST_P(HostCommandArguments, AreRefusedNamingTheArgument) {
  const auto response = call(GetParam().command, GetParam().body);
  EXPECT_EQ(response.status, 400);
  EXPECT_EQ(response.content_type, "text/plain");
  EXPECT_EQ(response.body, GetParam().error);
}

// A "path" key counts as a missing "folder". An empty body counts as missing "enabled". The number
// 1 is not accepted as true.
INSTANTIATE_TEST_SUITE_P(
    Arguments, HostCommandArguments,
    ::testing::Values(BadArgumentCase{"set_folder_missing", "archive_set_folder", "{}",
                                      "missing argument: folder"},
                      BadArgumentCase{"set_folder_number", "archive_set_folder", R"({"folder":7})",
                                      "argument folder must be text"},
                      BadArgumentCase{"set_folder_wrong_name", "archive_set_folder", R"({"path":"/a"})",
                                      "missing argument: folder"},
                      BadArgumentCase{"set_folder_relative", "archive_set_folder", R"({"folder":"rel"})",
                                      "choose a full folder path."},
                      BadArgumentCase{"autostart_missing", "autostart_set", "", "missing argument: enabled"},
                      BadArgumentCase{"autostart_text", "autostart_set", R"({"enabled":"yes"})",
                                      "argument enabled must be true or false"},
                      BadArgumentCase{"autostart_number", "autostart_set", R"({"enabled":1})",
                                      "argument enabled must be true or false"}),
    [](const auto& info) { return info.param.name; });

TEST_F(HostCommands, WriteFileAnswersSizeHashAndPathInThatOrder) {
  ASSERT_EQ(call("archive_set_folder", R"({"folder":)" + quoted(folder("A")) + "}").status, 200);
  // The x-archive-path header is percent-encoded: "d%2Ff.txt" decodes to d/f.txt, so the file
  // lands in a new subfolder d of A.
  const auto response = call("archive_write_file", "abc",
                             {{"content-type", "application/octet-stream"}, {"x-archive-path", "d%2Ff.txt"}});
  ASSERT_EQ(response.status, 200) << response.body;
  EXPECT_EQ(
      response.body,
      R"({"size":3,"sha256":"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad","path":)" +
          quoted(folder("A/d/f.txt")) + "}");
}

TEST_F(HostCommands, WriteFileWithAJsonBodyIsRefused) {
  ASSERT_EQ(call("archive_set_folder", R"({"folder":)" + quoted(folder("A")) + "}").status, 200);
  // A JSON content-type is refused even when an archive path is given; only raw bytes are
  // accepted.
  const auto response = call("archive_write_file", R"({"bytes":[1,2]})",
                             {{"content-type", "application/json"}, {"x-archive-path", "f"}});
  EXPECT_EQ(response.status, 400);
  EXPECT_EQ(response.body, "expected raw bytes");
}

struct DeviceNameCase {
  std::string name;
  std::optional<std::string> computer_name;
  std::optional<std::string> host;
  std::string expected;
};

class DeviceName : public HostCommands, public ::testing::WithParamInterface<DeviceNameCase> {};

// COMPUTERNAME wins when it is set, non-empty and valid UTF-8. Otherwise a non-empty host name is
// used, and failing both, "this computer".
TEST_P(DeviceName, PrefersComputerNameThenHostName) {
  const auto& c = GetParam();
  if (c.computer_name) fake.environment.variables["COMPUTERNAME"] = *c.computer_name;
  fake.environment.host = c.host;
  EXPECT_EQ(call("device_name").body, quoted(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Names, DeviceName,
    ::testing::Values(DeviceNameCase{"computer_name", "ADA-PC", "ada-laptop", "ADA-PC"},
                      DeviceNameCase{"computer_name_removed", std::nullopt, "ada-laptop", "ada-laptop"},
                      DeviceNameCase{"nothing_known", std::nullopt, std::nullopt, "this computer"},
                      DeviceNameCase{"computer_name_not_utf8", "AD\xFF", std::nullopt, "this computer"},
                      DeviceNameCase{"computer_name_empty", "", "box", "box"},
                      DeviceNameCase{"host_name_empty", std::nullopt, "", "this computer"}),
    [](const auto& info) { return info.param.name; });

TEST_F(HostCommands, AutostartCommandsReportWhatTheSystemSays) {
  EXPECT_EQ(call("autostart_get").body, "false");
  EXPECT_EQ(call("autostart_set", R"({"enabled":true})").body, "true");
  EXPECT_TRUE(fake.autostart.enabled);
  EXPECT_EQ(call("autostart_get").body, "true");
  EXPECT_EQ(call("autostart_set", R"({"enabled":false})").body, "false");
  EXPECT_FALSE(fake.autostart.enabled);
}

TEST_F(HostCommands, AutostartSetReturnsTheStateReadBackNotTheRequest) {
  // With ignore_changes, the enable call succeeds but the state stays false, so the false answer
  // proves autostart_set reads the state back.
  fake.autostart.ignore_changes = true;
  EXPECT_EQ(call("autostart_set", R"({"enabled":true})").body, "false");
}

TEST_F(HostCommands, AutostartRefusedByTheSystemGivesItsText) {
  // The system's refusal text becomes the 400 body, and enabled stays false. A refused query also
  // answers with its text, though its status is not checked.
  fake.autostart.refuse_enable = "Permission denied";
  const auto response = call("autostart_set", R"({"enabled":true})");
  EXPECT_EQ(response.status, 400);
  EXPECT_EQ(response.body, "Permission denied");
  EXPECT_FALSE(fake.autostart.enabled);
  fake.autostart.refuse_query = "Input/output error";
  EXPECT_EQ(call("autostart_get").body, "Input/output error");
}

// --- the folder dialog ------------------------------------------------------------------

class ChooseFolder : public HostCommands {
protected:
  // Empty until the command's callback runs.
  std::optional<platform::BridgeResponse> response;
  // Dispatching choose_folder must leave exactly one picker request, with the expected title, and
  // no answer yet.
  void start() {
    table.dispatch(platform::BridgeRequest{"archive_choose_folder", "POST", {}, ""},
                   [this](platform::BridgeResponse r) { response = std::move(r); });
    ASSERT_EQ(fake.picker.pending.size(), 1u);
    EXPECT_EQ(fake.picker.titles.at(0), "Where should VarnelTeam save recordings and screenshots?");
    EXPECT_FALSE(response.has_value());
  }
};

TEST_F(ChooseFolder, APickedFolderIsAcceptedOnAWorkerAndAnsweredOnTheLoop) {
  start();
  // Calling the stored Done callback stands in for the user picking a folder.
  fake.picker.pending[0](std::optional<std::string>(folder("Picked")));
  EXPECT_FALSE(response.has_value());
  EXPECT_FALSE(fs::exists(folder("Picked")));  // no file work on the UI thread
  ASSERT_EQ(fake.threads.spawned.size(), 1u);
  fake.threads.run_spawned();
  EXPECT_TRUE(fs::is_directory(folder("Picked")));
  EXPECT_FALSE(response.has_value());  // the answer waits for the UI thread
  fake.loop.drain();
  ASSERT_TRUE(response.has_value());
  EXPECT_EQ(response->status, 200);
  EXPECT_EQ(response->body, quoted(folder("Picked")));
  EXPECT_EQ(store->folder(), folder("Picked"));
}

TEST_F(ChooseFolder, CancellingAnswersNull) {
  start();
  // Cancelling answers null straight away, without spawning worker work.
  fake.picker.pending[0](std::optional<std::string>());
  ASSERT_TRUE(response.has_value());
  EXPECT_EQ(response->body, "null");
  EXPECT_TRUE(fake.threads.spawned.empty());
}

TEST_F(ChooseFolder, AnUnconvertibleSelectionGivesTheConversionText) {
  start();
  // A picker error is answered directly with 400 and the picker's own text.
  fake.picker.pending[0](std::unexpected(Error{"the selected item is not a local folder"}));
  ASSERT_TRUE(response.has_value());
  EXPECT_EQ(response->status, 400);
  EXPECT_EQ(response->body, "the selected item is not a local folder");
}

TEST_F(ChooseFolder, AnUnwritablePickKeepsThePreviousFolder) {
  ASSERT_EQ(call("archive_set_folder", R"({"folder":)" + quoted(folder("Old")) + "}").status, 200);
  // A folder already sits at the probe file's name, so the write test fails with "Is a directory"
  // and the store keeps Old.
  fs::create_directories(scratch / "Blocked/.varnelteam-write-test");
  start();
  fake.picker.pending[0](std::optional<std::string>(folder("Blocked")));
  fake.threads.run_spawned();
  fake.loop.drain();
  ASSERT_TRUE(response.has_value());
  EXPECT_EQ(response->body, "cannot write to that folder: Is a directory");
  EXPECT_EQ(store->folder(), folder("Old"));
}

TEST_F(ChooseFolder, AWorkerKeepsTheStoreAliveAfterTheOwnerLetsGo) {
  start();
  fake.picker.pending[0](std::optional<std::string>(folder("Late")));
  // The fixture drops its store while the pick is still pending. The weak_ptr shows the queued
  // work holds its own reference until the answer is delivered, and then the store is freed.
  std::weak_ptr<ArchiveStore> watch = store;
  store.reset();
  EXPECT_FALSE(watch.expired());
  fake.threads.run_spawned();
  fake.loop.drain();
  ASSERT_TRUE(response.has_value());
  EXPECT_EQ(response->body, quoted(folder("Late")));
  EXPECT_TRUE(watch.expired());
}

TEST_F(HostCommands, CommandsAfterTheStoreIsGoneFailCleanly) {
  // The store is released before any dispatch, so the command answers 400 with a shutdown message.
  store.reset();
  const auto response = call("archive_get_folder");
  EXPECT_EQ(response.status, 400);
  EXPECT_EQ(response.body, "the host is shutting down");
}

}  // namespace
}  // namespace varnel
