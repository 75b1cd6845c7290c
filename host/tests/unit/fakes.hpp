/*
 * Fakes of each platform interface that record what they are asked and answer from public fields a
 * test sets, plus ScratchDir, a temporary folder removed on destruction. Each fake overrides its
 * base's private *_impl hooks. FakePlatform holds one of each fake and hands them to code under
 * test as a single platform::Platform. FakeLoop and FakeThreads queue posted and spawned work
 * rather than running it, so a test chooses when worker code and loop code run. run_pending
 * alternates the two until both queues are empty.
 */
#pragma once
// Small fakes of the platform interfaces and a scratch folder, for tests without a window.
#include <stdlib.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.hpp"

namespace varnel::testing {

// A fresh folder under the system's temporary folder, removed afterwards.
class ScratchDir {
public:
  // mkdtemp overwrites the XXXXXX in the pattern's buffer and creates the folder with mode 0700. A
  // failure throws, so a ScratchDir always names a folder that exists.
  ScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vt-host-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    m_path = pattern;
  }
  // The error_code overload keeps the destructor from throwing when removal fails.
  ~ScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  [[nodiscard]] const std::filesystem::path& path() const { return m_path; }
  // Allows tests to write scratch / "d/f.bin".
  std::filesystem::path operator/(const std::string& name) const { return m_path / name; }

private:
  std::filesystem::path m_path;
};

class FakeEnvironment : public platform::Environment {
public:
  std::map<std::string, std::string> variables;
  std::optional<std::string> host;
  // The default is an error, so any lookup of the config folder fails unless a test assigns a
  // path.
  Result<std::filesystem::path> config_dir = std::unexpected(Error{"no config dir"});

private:
  std::optional<std::string> variable_impl(const std::string& name) override {
    const auto it = variables.find(name);
    // Names never set give nullopt, like an unset environment variable.
    return it == variables.end() ? std::nullopt : std::optional(it->second);
  }
  std::optional<std::string> host_name_impl() override { return host; }
  Result<std::filesystem::path> user_config_dir_impl() override { return config_dir; }
};

class FakeDisk : public platform::Disk {
public:
  // 2^50 bytes is free by default, so space checks pass. Every queried path is logged in queried.
  Result<std::uint64_t> free = std::uint64_t{1} << 50;
  std::vector<std::filesystem::path> queried;

private:
  Result<std::uint64_t> free_bytes_impl(const std::filesystem::path& path) override {
    queried.push_back(path);
    return free;
  }
};

class FakeAutostart : public platform::Autostart {
public:
  bool enabled = false;
  std::optional<Error> refuse_enable;
  std::optional<Error> refuse_query;
  bool ignore_changes = false;  // a system that accepts the call but keeps its state

private:
  Result<bool> is_enabled_impl() override {
    if (refuse_query) return std::unexpected(*refuse_query);
    return enabled;
  }
  // refuse_enable is checked first, so a refused enable leaves enabled unchanged. Disabling always
  // succeeds.
  Result<void> enable_impl() override {
    if (refuse_enable) return std::unexpected(*refuse_enable);
    if (!ignore_changes) enabled = true;
    return {};
  }
  Result<void> disable_impl() override {
    if (!ignore_changes) enabled = false;
    return {};
  }
};

class FakeFolderPicker : public platform::FolderPicker {
public:
  std::vector<std::string> titles;
  std::vector<Done> pending;  // answered by the test

private:
  // No answer is given here. The Done callback waits in pending until the test calls it.
  void pick_impl(const std::string& title, Done done) override {
    titles.push_back(title);
    pending.push_back(std::move(done));
  }
};

class FakeWindow : public platform::Window {
public:
  bool shown = true;
  std::vector<std::string> calls;
  std::map<std::string, Error> failing;  // step name → error

private:
  // Every call is logged, including failing ones, before failing is consulted. shown changes only
  // on success, and only for show and hide; unminimize and focus pass nullptr.
  Result<void> step(const std::string& name, bool* visible_after) {
    calls.push_back(name);
    if (auto it = failing.find(name); it != failing.end()) return std::unexpected(it->second);
    if (visible_after) shown = *visible_after;
    return {};
  }
  Result<void> show_impl() override {
    bool v = true;
    return step("show", &v);
  }
  Result<void> unminimize_impl() override { return step("unminimize", nullptr); }
  Result<void> focus_impl() override { return step("focus", nullptr); }
  Result<void> hide_impl() override {
    bool v = false;
    return step("hide", &v);
  }
  [[nodiscard]] bool visible_impl() const override { return shown; }
};

class FakeWindowHost : public platform::WindowHost {
public:
  std::unique_ptr<FakeWindow> window;
  std::optional<platform::WindowConfig> config;
  std::optional<Error> refuse;
  int created = 0;

private:
  // A refusal leaves created, config and window untouched. Each successful call replaces window,
  // so only the pointer from the latest call stays valid.
  Result<platform::Window*> create_main_window_impl(const platform::WindowConfig& c) override {
    if (refuse) return std::unexpected(*refuse);
    ++created;
    config = c;
    window = std::make_unique<FakeWindow>();
    return window.get();
  }
  platform::Window* find_impl(const std::string& label) override {
    // Finding succeeds only for the label of the most recently created window.
    return window && config && config->label == label ? window.get() : nullptr;
  }
};

class FakeTray : public platform::Tray {
public:
  std::optional<platform::TrayConfig> config;
  platform::TrayHandlers handlers;
  std::optional<Error> refuse;
  int created = 0;

private:
  Result<void> create_impl(const platform::TrayConfig& c, platform::TrayHandlers h) override {
    if (refuse) return std::unexpected(*refuse);
    ++created;
    config = c;
    handlers = std::move(h);
    return {};
  }
};

class FakeInstance : public platform::SingleInstance {
public:
  Result<platform::InstanceRole> role = platform::InstanceRole::primary;
  std::optional<platform::Activation> claimed_with;
  std::string app_id;
  std::function<void(platform::Activation)> on_activation;

private:
  // The id, activation and handler are stored, so a test can call on_activation as if a second
  // instance had signalled.
  Result<platform::InstanceRole> claim_impl(const std::string& id, const platform::Activation& self,
                                            std::function<void(platform::Activation)> handler) override {
    app_id = id;
    claimed_with = self;
    on_activation = std::move(handler);
    return role;
  }
};

// Runs `ready` inline; then plays the scripted events (as if the loop ran them), then
// returns the code given to quit(). Posted tasks run when drain() is called.
class FakeLoop : public platform::EventLoop {
public:
  std::optional<Error> refuse_start;
  std::vector<std::function<void()>> while_running;  // run after `ready`
  std::optional<int> quit_code;
  std::deque<std::function<void()>> posted;
  bool ran = false;

  // Tasks posted by a running task are appended and run in the same drain.
  void drain() {
    while (!posted.empty()) {
      auto task = std::move(posted.front());
      posted.pop_front();
      task();
    }
  }

private:
  // ready runs inline, and its error ends the run. Each scripted event then runs followed by a
  // drain. A quit stops the run before the next event, and if quit was never called the result is
  // 0.
  Result<int> run_impl(std::function<Result<void>()> ready) override {
    if (refuse_start) return std::unexpected(*refuse_start);
    ran = true;
    if (auto r = ready(); !r) return std::unexpected(r.error());
    for (auto& event : while_running) {
      if (quit_code) break;
      event();
      drain();
    }
    return quit_code.value_or(0);
  }
  void quit_impl(int code) override {
    // Only the first quit code is kept.
    if (!quit_code) quit_code = code;
  }
  void post_impl(std::function<void()> task) override { posted.push_back(std::move(task)); }
};

// run_with_stack runs inline (recording the size); spawn queues work for the test to run.
class FakeThreads : public platform::Threads {
public:
  std::optional<Error> refuse_stack_thread;
  std::vector<std::size_t> stack_sizes;
  std::deque<std::function<void()>> spawned;

  void run_spawned() {
    while (!spawned.empty()) {
      auto work = std::move(spawned.front());
      spawned.pop_front();
      work();
    }
  }

private:
  // The size is recorded even when the thread is refused, so tests can check what was asked for.
  Result<void> run_with_stack_impl(std::size_t bytes, std::function<Result<void>()> work) override {
    stack_sizes.push_back(bytes);
    if (refuse_stack_thread) return std::unexpected(*refuse_stack_thread);
    return work();
  }
  void spawn_impl(std::function<void()> work) override { spawned.push_back(std::move(work)); }
};

// All fakes together, wired as one platform.
struct FakePlatform {
  FakeLoop loop;
  FakeWindowHost windows;
  FakeTray tray;
  FakeInstance instance;
  FakeFolderPicker picker;
  FakeAutostart autostart;
  FakeDisk disk;
  FakeEnvironment environment;
  FakeThreads threads;

  platform::Platform platform() {
    return platform::Platform{loop, windows, tray, instance, picker, autostart, disk, environment, threads};
  }

  // Runs what workers were given, then what they handed back to the loop, until both rest.
  void run_pending() {
    // A drained loop task may spawn new work, and spawned work may post to the loop, so both
    // queues are rechecked until neither has anything.
    while (!threads.spawned.empty() || !loop.posted.empty()) {
      threads.run_spawned();
      loop.drain();
    }
  }
};

}  // namespace varnel::testing
