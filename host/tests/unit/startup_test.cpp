/*
 * Tests the host's start-up logic. It covers the exact-match minimized argument, the rule that
 * decides whether closing the window quits or hides it, and the fixed show, unminimize, focus
 * order. It also drives run_host end to end on a FakePlatform. Each StartUp test lists actions in
 * the fake loop's while_running, runs them in the listed order, and then checks what the fake
 * window, tray, instance and thread records saw and what reached the diagnostics stream. The
 * window config that run_host hands to the fake window host stays reachable after creation, so
 * tests call its close and bridge callbacks directly.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/host_main.hpp"
#include "app/startup_rules.hpp"
#include "archive/settings_file.hpp"
#include "bridge/command_table.hpp"
#include "fakes.hpp"
#include "test_assets.hpp"

namespace varnel {
namespace {

namespace fs = std::filesystem;
using testing::FakePlatform;
using testing::FakeWindow;
using testing::FakeWindowHost;
using testing::ScratchDir;
using testing::TestAssets;

// --- the argument walk ------------------------------------------------------------------

struct ArgumentsCase {
  // Becomes the suffix of the generated test name through the lambda in INSTANTIATE_TEST_SUITE_P,
  // so it must stay a valid identifier with underscores, not spaces.
  std::string name;
  std::vector<std::string> args;
  // The answer wants_minimized must give for args.
  bool minimized;
};

class MinimizedArgument : public ::testing::TestWithParam<ArgumentsCase> {};

// Taken together, the cases show that only the byte-exact "--minimized" counts. It may appear
// anywhere in the list and more than once. Case changes, a value suffix, a single dash, trailing
// space, a prefix and near spellings are all rejected.
TEST_P(MinimizedArgument, HidesOnlyForTheExactArgument) {
  EXPECT_EQ(wants_minimized(GetParam().args), GetParam().minimized);
}

// The fourth argument names each case after its name field instead of a numeric index.
INSTANTIATE_TEST_SUITE_P(
    Arguments, MinimizedArgument,
    ::testing::Values(ArgumentsCase{"none", {}, false}, ArgumentsCase{"alone", {"--minimized"}, true},
                      ArgumentsCase{"twice", {"--minimized", "--minimized"}, true},
                      ArgumentsCase{"after_others", {"--verbose", "file.txt", "--minimized"}, true},
                      ArgumentsCase{"other_case", {"--Minimized"}, false},
                      ArgumentsCase{"upper_case", {"--MINIMIZED"}, false},
                      ArgumentsCase{"with_value", {"--minimized=1"}, false},
                      ArgumentsCase{"single_dash", {"-minimized"}, false},
                      ArgumentsCase{"trailing_space", {"--minimized "}, false},
                      ArgumentsCase{"as_part_of_another", {"x--minimized"}, false},
                      ArgumentsCase{"only_similar_ones", {"--minimize", "minimized", "--minimised"}, false}),
    [](const auto& info) { return info.param.name; });

// --- the close rule -------------------------------------------------------------------

TEST(CloseRule, ClosesWithoutAFolderHidesWithOne) {
  // A fresh state holds no folder, so closing is allowed.
  ArchiveState state;
  EXPECT_TRUE(allow_close(state));
  // Setting a folder makes allow_close refuse, and setting std::nullopt returns the state to
  // closable.
  ASSERT_TRUE(state.set_folder("/srv/archive"));
  EXPECT_FALSE(allow_close(state));
  ASSERT_TRUE(state.set_folder(std::nullopt));
  EXPECT_TRUE(allow_close(state));
}

// After a with_lock callback throws, allow_close still answers true, so the window can close once
// the state's lock is broken.
TEST(CloseRule, APoisonedStateCloses) {
  ArchiveState state;
  ASSERT_TRUE(state.set_folder("/srv/archive"));
  // The catch accepts with_lock passing the exception on, but the test does not require it to;
  // only the later allow_close answer is checked.
  try {
    (void)state.with_lock([](std::optional<std::string>&) { throw std::runtime_error("x"); });
  } catch (const std::runtime_error&) {}
  EXPECT_TRUE(allow_close(state));
}

// --- show_main_window ---------------------------------------------------------------------

struct ShowCase {
  std::string name;
  // Names of window steps the fake window should refuse.
  std::vector<std::string> failing;
};

class ShowMainWindow : public ::testing::TestWithParam<ShowCase> {};

// A refused step must not stop the steps after it. The window's call record must list all three
// steps in order, even when every one fails.
TEST_P(ShowMainWindow, RunsEveryStepInOrderWhateverFails) {
  FakeWindowHost windows;
  platform::WindowConfig config;
  config.label = "main";
  // Stub callbacks; only the recorded window calls are checked here.
  config.serve_asset = [](const std::string&) { return platform::PageAsset{}; };
  config.on_close_request = [] { return true; };
  config.on_bridge_request = [](platform::BridgeRequest, platform::BridgeReply) {};
  ASSERT_TRUE(windows.create_main_window(config));
  // Each named step gets the failure message "refused" in the fake's failing map.
  for (const auto& step : GetParam().failing) windows.window->failing[step] = "refused";
  show_main_window(windows);
  EXPECT_EQ(windows.window->calls, (std::vector<std::string>{"show", "unminimize", "focus"}));
}

// No failure, a failure in the first step, one in the middle, and a failure in every step.
INSTANTIATE_TEST_SUITE_P(Failures, ShowMainWindow,
                         ::testing::Values(ShowCase{"none", {}}, ShowCase{"show", {"show"}},
                                           ShowCase{"unminimize", {"unminimize"}},
                                           ShowCase{"all", {"show", "unminimize", "focus"}}),
                         [](const auto& info) { return info.param.name; });

// With no main window ever created, show_main_window must simply return.
TEST(ShowMainWindowWithoutWindow, DoesNothing) {
  FakeWindowHost windows;
  EXPECT_NO_FATAL_FAILURE(show_main_window(windows));
}

// --- the start-up sequence -------------------------------------------------------------

class StartUp : public ::testing::Test {
protected:
  // Fresh scratch folder per test; the config directory and archive folders live under it.
  ScratchDir scratch;
  FakePlatform fake;
  // A page document plus one script. Without index.html start-up fails, as the
  // page_document_missing case shows.
  TestAssets assets{{"index.html", "<!doctype html><title>VarnelTeam</title>"}, {"assets/app.js", "1"}};
  std::ostringstream diagnostics;
  std::vector<std::string> args;

  // Points the fake environment's config directory into the scratch folder, so settings read and
  // written by run_host stay inside the test.
  void SetUp() override { fake.environment.config_dir = scratch / "config"; }

  // Builds the platform view from the fake on each call and runs the host with the test's args and
  // assets. HostOptions supplies a local URL and the stream that collects error messages.
  int run() {
    auto platform = fake.platform();
    return run_host(platform, args, assets.span(), HostOptions{"http://127.0.0.1:5080", &diagnostics});
  }
  // Sends a POST bridge request through the callback captured in the window config, and stores the
  // reply. run_pending then runs the queued work so the reply can arrive. value() throws if no
  // reply came, which fails the test.
  platform::BridgeResponse call(const std::string& command, const std::string& body = "") {
    std::optional<platform::BridgeResponse> response;
    fake.windows.config->on_bridge_request(platform::BridgeRequest{command, "POST", {}, body},
                                           [&](platform::BridgeResponse r) { response = std::move(r); });
    fake.run_pending();
    return response.value();
  }
  // Writes archive.json in the app-id folder under the config directory, the place run_host
  // restores the remembered folder from at start-up.
  void write_settings(const std::string& folder) {
    fs::create_directories(scratch / "config/com.varnelpro.screenmonitor");
    std::ofstream(scratch / "config/com.varnelpro.screenmonitor/archive.json")
        << serialize_settings({folder});
  }
};

// Choosing "quit" from the tray menu ends the loop with exit code 0 and no diagnostics.
TEST_F(StartUp, BuildsTheWindowTheTrayAndRunsUntilQuit) {
  fake.loop.while_running = {[&] { fake.tray.handlers.on_menu_item("quit"); }};
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(diagnostics.str(), "");

  // Exactly one thread is asked for, with a stack of 8 * 1024 * 1024 = 8388608 bytes.
  EXPECT_EQ(fake.threads.stack_sizes, std::vector<std::size_t>{8 * 1024 * 1024});
  EXPECT_EQ(fake.instance.app_id, "com.varnelpro.screenmonitor");

  ASSERT_TRUE(fake.windows.config.has_value());
  const auto& config = *fake.windows.config;
  EXPECT_EQ(config.label, "main");
  // The title is this fixed prefix followed by something non-empty.
  EXPECT_TRUE(config.title.starts_with("VarnelTeam \xE2\x80\x94 ")) << config.title;
  EXPECT_GT(config.title.size(), std::string("VarnelTeam \xE2\x80\x94 ").size());
  EXPECT_EQ(config.width, 1440);
  EXPECT_EQ(config.height, 900);
  EXPECT_EQ(config.min_width, 1024);
  EXPECT_EQ(config.min_height, 700);
  EXPECT_EQ(config.start_path, "/index.html");
  // A route path such as /employee is answered with the index.html body and carries a
  // Content-Security-Policy header.
  EXPECT_EQ(config.serve_asset("/employee").body, "<!doctype html><title>VarnelTeam</title>");
  EXPECT_TRUE(config.serve_asset("/employee").headers.contains("Content-Security-Policy"));
  // Without the minimized argument the window ends up shown.
  EXPECT_TRUE(fake.windows.window->shown);

  ASSERT_TRUE(fake.tray.config.has_value());
  EXPECT_EQ(fake.tray.config->id, "main");
  EXPECT_EQ(fake.tray.config->tooltip, "VarnelTeam \xE2\x80\x94 saving recordings and screenshots");
  // Exactly two tray items, "open" first and "quit" second.
  ASSERT_EQ(fake.tray.config->items.size(), 2u);
  EXPECT_EQ(fake.tray.config->items[0].id, "open");
  EXPECT_EQ(fake.tray.config->items[0].text, "Open VarnelTeam");
  EXPECT_EQ(fake.tray.config->items[1].id, "quit");
  EXPECT_EQ(fake.tray.config->items[1].text, "Quit (stops saving recordings)");
}

// A secondary instance hands its arguments and working directory to the primary and returns 0. It
// never runs the loop or creates a window or tray.
TEST_F(StartUp, ASecondInstanceHandsOverAndExitsZeroBeforeAnyWindowOrTray) {
  fake.instance.role = platform::InstanceRole::secondary;
  args = {"--minimized", "x"};
  EXPECT_EQ(run(), 0);
  EXPECT_FALSE(fake.loop.ran);
  EXPECT_EQ(fake.windows.created, 0);
  EXPECT_EQ(fake.tray.created, 0);
  ASSERT_TRUE(fake.instance.claimed_with.has_value());
  EXPECT_EQ(fake.instance.claimed_with->arguments, args);
  EXPECT_EQ(fake.instance.claimed_with->working_directory, fs::current_path().string());
}

// The window is hidden first, then an activation arrives. Even though the activation carries
// "--minimized", it shows, unminimizes and focuses the window.
TEST_F(StartUp, AnActivationBringsTheWindowForward) {
  fake.loop.while_running = {[&] { ASSERT_TRUE(fake.windows.window->hide()); },
                             [&] { fake.instance.on_activation({"/elsewhere", {"--minimized"}}); },
                             [&] { fake.loop.quit(0); }};
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(fake.windows.window->calls, (std::vector<std::string>{"hide", "show", "unminimize", "focus"}));
  EXPECT_TRUE(fake.windows.window->shown);
}

// Two "--minimized" arguments still hide the window only once. The tray's "open" item then shows
// it, and only one tray is created.
TEST_F(StartUp, MinimizedHidesTheWindowOnceAndTrayOpenShowsIt) {
  args = {"--other", "--minimized", "--minimized"};
  bool hidden_after_start = false;
  fake.loop.while_running = {[&] { hidden_after_start = !fake.windows.window->shown; },
                             [&] { fake.tray.handlers.on_menu_item("open"); }, [&] { fake.loop.quit(0); }};
  EXPECT_EQ(run(), 0);
  EXPECT_TRUE(hidden_after_start);
  EXPECT_EQ(fake.windows.window->calls, (std::vector<std::string>{"hide", "show", "unminimize", "focus"}));
  EXPECT_EQ(fake.tray.created, 1);
}

// A left click on the tray icon shows a window that started hidden.
TEST_F(StartUp, ALeftClickShowsTheWindow) {
  args = {"--minimized"};
  fake.loop.while_running = {[&] { fake.tray.handlers.on_left_click(); }, [&] { fake.loop.quit(0); }};
  EXPECT_EQ(run(), 0);
  EXPECT_TRUE(fake.windows.window->shown);
}

// Near-miss arguments leave the window untouched: no calls at all, and it stays shown.
TEST_F(StartUp, AnArgumentOtherThanMinimizedKeepsTheWindowVisible) {
  args = {"--Minimized", "--minimized=1"};
  EXPECT_EQ(run(), 0);
  EXPECT_TRUE(fake.windows.window->calls.empty());
  EXPECT_TRUE(fake.windows.window->shown);
}

// Close requests give true with no folder, false once a folder is set, and true again after
// clearing it. The refused close is the only one that hides the window.
TEST_F(StartUp, ClosingWithoutAFolderClosesWithAFolderHides) {
  std::vector<bool> decisions;
  fake.loop.while_running = {
      [&] { decisions.push_back(fake.windows.config->on_close_request()); },
      [&] {
        // Json(...).dump() turns the path into a quoted, escaped JSON string inside the request
        // body.
        ASSERT_EQ(
            call("archive_set_folder", R"({"folder":)" + Json((scratch / "A").string()).dump() + "}").status,
            200);
      },
      [&] { decisions.push_back(fake.windows.config->on_close_request()); },
      [&] { ASSERT_EQ(call("archive_clear_folder").status, 200); },
      [&] { decisions.push_back(fake.windows.config->on_close_request()); },
  };
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(decisions, (std::vector<bool>{true, false, true}));
  EXPECT_EQ(fake.windows.window->calls, std::vector<std::string>{"hide"});
}

// The remembered folder exists on disk, so archive_get_folder returns it as the same JSON string.
TEST_F(StartUp, RestoresTheRememberedFolder) {
  fs::create_directories(scratch / "Kept");
  write_settings((scratch / "Kept").string());
  std::string folder;
  fake.loop.while_running = {[&] { folder = call("archive_get_folder").body; }};
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(folder, Json((scratch / "Kept").string()).dump());
}

// The remembered folder does not exist on disk, so it is dropped. The getter returns JSON null and
// closing is allowed again.
TEST_F(StartUp, ARememberedFolderThatWasDeletedIsDropped) {
  write_settings((scratch / "Gone").string());
  std::string folder;
  bool closes = false;
  fake.loop.while_running = {[&] { folder = call("archive_get_folder").body; },
                             [&] { closes = fake.windows.config->on_close_request(); }};
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(folder, "null");
  EXPECT_TRUE(closes);
}

// break_it damages the fake or the assets before run. message_part must appear in the diagnostics.
// The two flags say whether a window or tray was created before the failure.
struct FatalCase {
  std::string name;
  std::function<void(FakePlatform&, TestAssets&)> break_it;
  std::string message_part;
  bool window_expected;
  bool tray_expected;
};

class FatalStartUp : public StartUp, public ::testing::WithParamInterface<FatalCase> {};

// Every fatal case must return non-zero, name its cause in the diagnostics, and stop before
// creating whatever comes after the failing step.
TEST_P(FatalStartUp, EndsWithAMessageAndANonZeroCode) {
  GetParam().break_it(fake, assets);
  EXPECT_NE(run(), 0);
  EXPECT_NE(diagnostics.str().find(GetParam().message_part), std::string::npos) << diagnostics.str();
  EXPECT_EQ(fake.windows.created > 0, GetParam().window_expected);
  EXPECT_EQ(fake.tray.created > 0, GetParam().tray_expected);
}

// Only the tray failure comes after window creation, so it is the one case that expects a window.
INSTANTIATE_TEST_SUITE_P(
    Failures, FatalStartUp,
    ::testing::Values(FatalCase{"config_thread_cannot_start",
                                [](FakePlatform& f, TestAssets&) {
                                  // Refusing the large-stack thread surfaces as a failure to
                                  // prepare the embedded page.
                                  f.threads.refuse_stack_thread = "Resource temporarily unavailable";
                                },
                                "cannot prepare the embedded page: Resource temporarily unavailable", false,
                                false},
                      FatalCase{"page_document_missing",
                                [](FakePlatform&, TestAssets& a) { a = TestAssets{{"assets/app.js", "1"}}; },
                                "index.html is missing", false, false},
                      FatalCase{"single_instance_check_fails",
                                [](FakePlatform& f, TestAssets&) {
                                  // The instance check itself fails rather than returning a role.
                                  f.instance.role = std::unexpected(Error{"socket refused"});
                                },
                                "socket refused", false, false},
                      FatalCase{"event_loop_cannot_start",
                                [](FakePlatform& f, TestAssets&) { f.loop.refuse_start = "no display"; },
                                "cannot run the event loop: no display", false, false},
                      FatalCase{"window_cannot_be_created",
                                [](FakePlatform& f, TestAssets&) { f.windows.refuse = "no web view"; },
                                "cannot create the main window: no web view", false, false},
                      FatalCase{"tray_cannot_be_created",
                                [](FakePlatform& f, TestAssets&) { f.tray.refuse = "no status notifier"; },
                                "cannot create the tray icon: no status notifier", true, false}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace varnel
