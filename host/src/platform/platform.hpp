#pragma once
// The narrow interfaces through which the platform-free core reaches the desktop.
// Each backend (src/platform/<name>/) implements them; unit tests fake them.
// Public methods are the core's entry points; backends override the *_impl hooks.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace varnel {

// A failure is the exact text the user (or the page) sees.
using Error = std::string;
template <class T> using Result = std::expected<T, Error>;

}  // namespace varnel

namespace varnel::platform {

// The one main window (label "main").
class Window {
public:
  virtual ~Window() = default;
  Result<void> show() { return show_impl(); }
  Result<void> unminimize() { return unminimize_impl(); }
  Result<void> focus() { return focus_impl(); }
  Result<void> hide() { return hide_impl(); }
  [[nodiscard]] bool visible() const { return visible_impl(); }

private:
  virtual Result<void> show_impl() = 0;
  virtual Result<void> unminimize_impl() = 0;
  virtual Result<void> focus_impl() = 0;
  virtual Result<void> hide_impl() = 0;
  [[nodiscard]] virtual bool visible_impl() const = 0;
};

struct TrayItem {
  std::string id;
  std::string text;
};

struct TrayConfig {
  std::string id;  // "main"
  std::string tooltip;
  std::vector<TrayItem> items;
};

struct TrayHandlers {
  std::function<void(const std::string& item_id)> on_menu_item;
  std::function<void()> on_left_click;  // left button, on release
};

class Tray {
public:
  virtual ~Tray() = default;
  Result<void> create(const TrayConfig& config, TrayHandlers handlers) {
    if (config.items.empty()) return std::unexpected(Error{"tray menu has no items"});
    return create_impl(config, std::move(handlers));
  }

private:
  virtual Result<void> create_impl(const TrayConfig& config, TrayHandlers handlers) = 0;
};

// What a second launch forwards to the running instance.
struct Activation {
  std::string working_directory;
  std::vector<std::string> arguments;
};

enum class InstanceRole { primary, secondary };

class SingleInstance {
public:
  virtual ~SingleInstance() = default;
  // Becomes the running instance (primary) and delivers later activations on the UI
  // thread, or forwards `self` to the running one and reports secondary.
  Result<InstanceRole> claim(const std::string& app_id, const Activation& self,
                             std::function<void(Activation)> on_activation) {
    if (app_id.empty()) return std::unexpected(Error{"application identifier is empty"});
    return claim_impl(app_id, self, std::move(on_activation));
  }

private:
  virtual Result<InstanceRole> claim_impl(const std::string& app_id, const Activation& self,
                                          std::function<void(Activation)> on_activation) = 0;
};

// The native folder dialog. `done` runs on the UI thread; nullopt means cancelled.
class FolderPicker {
public:
  using Done = std::function<void(Result<std::optional<std::string>>)>;
  virtual ~FolderPicker() = default;
  void pick(const std::string& title, Done done) { pick_impl(title, std::move(done)); }

private:
  virtual void pick_impl(const std::string& title, Done done) = 0;
};

// The per-user start-at-login entry, named by the product, launching `launch_argument`.
class Autostart {
public:
  virtual ~Autostart() = default;
  Result<bool> is_enabled() { return is_enabled_impl(); }
  Result<void> enable() { return enable_impl(); }
  Result<void> disable() { return disable_impl(); }

private:
  virtual Result<bool> is_enabled_impl() = 0;
  virtual Result<void> enable_impl() = 0;
  virtual Result<void> disable_impl() = 0;
};

class Disk {
public:
  virtual ~Disk() = default;
  // Free bytes on the volume that holds `path`.
  Result<std::uint64_t> free_bytes(const std::filesystem::path& path) {
    if (path.empty()) return std::unexpected(Error{"no path given"});
    return free_bytes_impl(path);
  }

private:
  virtual Result<std::uint64_t> free_bytes_impl(const std::filesystem::path& path) = 0;
};

class Environment {
public:
  virtual ~Environment() = default;
  std::optional<std::string> variable(const std::string& name) { return variable_impl(name); }
  std::optional<std::string> host_name() { return host_name_impl(); }
  // The per-user settings folder (the counterpart of roaming application data).
  Result<std::filesystem::path> user_config_dir() { return user_config_dir_impl(); }

private:
  virtual std::optional<std::string> variable_impl(const std::string& name) = 0;
  virtual std::optional<std::string> host_name_impl() = 0;
  virtual Result<std::filesystem::path> user_config_dir_impl() = 0;
};

// The UI thread's event loop.
class EventLoop {
public:
  virtual ~EventLoop() = default;
  // Runs `ready` once the loop runs, then until quit(); an error if it cannot start.
  Result<int> run(std::function<Result<void>()> ready) { return run_impl(std::move(ready)); }
  void quit(int exit_code) { quit_impl(exit_code); }
  // Safe from any thread: runs `task` on the UI thread.
  void post(std::function<void()> task) { post_impl(std::move(task)); }

private:
  virtual Result<int> run_impl(std::function<Result<void>()> ready) = 0;
  virtual void quit_impl(int exit_code) = 0;
  virtual void post_impl(std::function<void()> task) = 0;
};

// A page asset as the window's own origin serves it (already decompressed).
struct PageAsset {
  std::string mime_type;
  std::string body;
  std::map<std::string, std::string> headers;  // e.g. the content-security policy
};

// One call from the page to a host command, as the bridge transports it.
struct BridgeRequest {
  std::string command;                         // from the request path
  std::string method;                          // "POST"
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;                            // raw bytes
};

struct BridgeResponse {
  int status = 200;
  std::string content_type;  // "application/json" for results, "text/plain" for error texts
  std::string body;
};

// Called on the UI thread only; the core hands worker results back through EventLoop::post.
using BridgeReply = std::function<void(BridgeResponse)>;

struct WindowConfig {
  std::string label;  // "main"
  std::string title;
  int width = 1440;
  int height = 900;
  int min_width = 1024;
  int min_height = 700;
  std::string start_path = "/index.html";
  // Serves every path of the page's own origin (unknown paths answer the page document).
  std::function<PageAsset(const std::string& path)> serve_asset;
  // Decides a close request: true closes the window, false cancels it (the core hides).
  std::function<bool()> on_close_request;
  std::function<void(BridgeRequest, BridgeReply)> on_bridge_request;
};

class WindowHost {
public:
  virtual ~WindowHost() = default;
  // Creates the visible main window showing the page. Must run on the UI thread.
  Result<Window*> create_main_window(const WindowConfig& config) {
    if (!config.serve_asset || !config.on_close_request || !config.on_bridge_request)
      return std::unexpected(Error{"window configuration is incomplete"});
    return create_main_window_impl(config);
  }
  // Looks up a window by label; nullptr when there is none.
  Window* find(const std::string& label) { return find_impl(label); }

private:
  virtual Result<Window*> create_main_window_impl(const WindowConfig& config) = 0;
  virtual Window* find_impl(const std::string& label) = 0;
};

// Runs `work` on a thread of its own with the given stack size and waits for it.
class Threads {
public:
  virtual ~Threads() = default;
  Result<void> run_with_stack(std::size_t stack_bytes, std::function<Result<void>()> work) {
    return run_with_stack_impl(stack_bytes, std::move(work));
  }
  // Runs `work` on a worker, off the UI thread.
  void spawn(std::function<void()> work) { spawn_impl(std::move(work)); }

private:
  virtual Result<void> run_with_stack_impl(std::size_t stack_bytes, std::function<Result<void>()> work) = 0;
  virtual void spawn_impl(std::function<void()> work) = 0;
};

// Everything the core needs from one platform.
struct Platform {
  EventLoop& loop;
  WindowHost& windows;
  Tray& tray;
  SingleInstance& instance;
  FolderPicker& folder_picker;
  Autostart& autostart;
  Disk& disk;
  Environment& environment;
  Threads& threads;
};

}  // namespace varnel::platform
