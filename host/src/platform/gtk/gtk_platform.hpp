#pragma once
// The GTK 3 + WebKitGTK 4.1 + Ayatana AppIndicator backend of the platform interfaces.

#include "platform/platform.hpp"
#include "product/product.hpp"

#include <atomic>
#include <memory>
#include <string>

namespace varnel::gtk {

class GtkEventLoop final : public platform::EventLoop {
public:
  // Opens the display; false when there is none.
  bool init();
  [[nodiscard]] bool running() const { return m_running; }
  // For tests that watch the host from outside: once start-up is done and the display
  // has carried out what it asked, print "VarnelTeam: started" on standard output.
  void announce_start() { m_announce_start = true; }

private:
  Result<int> run_impl(std::function<Result<void>()> ready) override;
  void quit_impl(int exit_code) override;
  void post_impl(std::function<void()> task) override;
  static void print_started();

  bool m_initialised = false;
  bool m_running = false;
  bool m_quit_requested = false;
  bool m_announce_start = false;
  int m_exit_code = 0;
};

class PthreadThreads final : public platform::Threads {
  Result<void> run_with_stack_impl(std::size_t stack_bytes, std::function<Result<void>()> work) override;
  void spawn_impl(std::function<void()> work) override;
};

struct WindowHostOptions {
  // Where the web view keeps cookies, local storage and caches.
  std::string data_dir;
  std::string cache_dir;
  // Only when launched by WebKitWebDriver: lets the driver take over the main web view.
  bool automation = false;
  // The window's icon (a PNG file); empty for none.
  std::string icon_path;
};

class GtkMainWindow;

class GtkWindowHost final : public platform::WindowHost {
public:
  GtkWindowHost(platform::EventLoop& loop, WindowHostOptions options);
  ~GtkWindowHost() override;
  GtkWindowHost(const GtkWindowHost&) = delete;
  GtkWindowHost& operator=(const GtkWindowHost&) = delete;

  // The native window of the main window, or nullptr (used as the dialogs' parent).
  void* native_main_window() const;

private:
  Result<platform::Window*> create_main_window_impl(const platform::WindowConfig& config) override;
  platform::Window* find_impl(const std::string& label) override;

  platform::EventLoop& m_loop;
  WindowHostOptions m_options;
  std::unique_ptr<GtkMainWindow> m_main;
};

class AppIndicatorTray final : public platform::Tray {
public:
  explicit AppIndicatorTray(std::string icon_dir) : m_icon_dir(std::move(icon_dir)) {}
  ~AppIndicatorTray() override;

private:
  Result<void> create_impl(const platform::TrayConfig& config, platform::TrayHandlers handlers) override;

  std::string m_icon_dir;
  void* m_indicator = nullptr;
  void* m_menu = nullptr;
  platform::TrayHandlers m_handlers;
  std::vector<std::unique_ptr<std::string>> m_item_ids;
};

class UnixSocketInstance final : public platform::SingleInstance {
public:
  ~UnixSocketInstance() override;

private:
  Result<platform::InstanceRole> claim_impl(const std::string& app_id, const platform::Activation& self,
                                            std::function<void(platform::Activation)> on_activation) override;

  int m_lock_fd = -1;
  std::string m_socket_path;
  void* m_service = nullptr;
  std::function<void(platform::Activation)> m_on_activation;
};

class NativeFolderPicker final : public platform::FolderPicker {
public:
  explicit NativeFolderPicker(GtkWindowHost& windows) : m_windows(windows) {}

private:
  void pick_impl(const std::string& title, Done done) override;
  GtkWindowHost& m_windows;
};

class XdgAutostart final : public platform::Autostart {
public:
  // `entry_path`: the desktop entry file; `executable`: what it launches with "--minimized".
  XdgAutostart(std::string entry_path, std::string executable)
      : m_entry_path(std::move(entry_path)), m_executable(std::move(executable)) {}

private:
  Result<bool> is_enabled_impl() override;
  Result<void> enable_impl() override;
  Result<void> disable_impl() override;

  std::string m_entry_path;
  std::string m_executable;
};

class StatvfsDisk final : public platform::Disk {
  Result<std::uint64_t> free_bytes_impl(const std::filesystem::path& path) override;
};

class PosixEnvironment final : public platform::Environment {
  std::optional<std::string> variable_impl(const std::string& name) override;
  std::optional<std::string> host_name_impl() override;
  Result<std::filesystem::path> user_config_dir_impl() override;
};

// Writes the application icon (a PNG drawn with cairo) into `dir`; returns the file path.
Result<std::string> write_app_icon(const std::string& dir, const std::string& name);

}  // namespace varnel::gtk
