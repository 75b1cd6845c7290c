// The VarnelTeam desktop host on GTK 3 + WebKitGTK 4.1.

#include "app/host_main.hpp"
#include "archive/durable_write.hpp"
#include "gtk_platform.hpp"
#include "private_files.hpp"

#include <glib.h>
#include <unistd.h>

#include <climits>
#include <iostream>
#include <string>
#include <vector>

namespace {

std::string running_executable(const char* fallback) {
  char buffer[PATH_MAX + 1] = {};
  const ssize_t n = readlink("/proc/self/exe", buffer, PATH_MAX);
  if (n <= 0) return fallback;
  return std::string(buffer, static_cast<std::size_t>(n));
}

}  // namespace

int main(int argc, char** argv) {
  // First of all: the mask reaches every file of this process and of the web view's
  // helper processes, which are started later. The archive keeps the user's own mask.
  varnel::set_archive_creation_mask(varnel::gtk::make_new_files_private());

  std::vector<std::string> args(argv + 1, argv + argc);
  const std::string app_folder(varnel::k_app_id);
  varnel::gtk::WindowHostOptions window_options;
  window_options.data_dir = std::string(g_get_user_data_dir()) + "/" + app_folder;
  window_options.cache_dir = std::string(g_get_user_cache_dir()) + "/" + app_folder;
  const std::string settings_dir = std::string(g_get_user_config_dir()) + "/" + app_folder;
  // Without one of them the host still runs; what it would keep there is not kept.
  for (const std::string& dir : {settings_dir, window_options.data_dir, window_options.cache_dir})
    if (auto made = varnel::gtk::make_private_folder(dir); !made)
      std::cerr << "VarnelTeam: cannot prepare " << dir << ": " << made.error() << std::endl;
  // WebKitWebDriver launches its browser with "--automation"; only then may a driver
  // take over the web view. The argument means nothing to the host otherwise.
  for (const auto& arg : args)
    if (arg == "--automation") window_options.automation = true;

  const std::string icon_dir = window_options.cache_dir + "/icons";
  if (auto icon = varnel::gtk::write_app_icon(icon_dir, "varnelteam"); icon) window_options.icon_path = *icon;

  varnel::gtk::GtkEventLoop loop;
  // GUI tests wait on this line instead of on the clock.
  if (const char* flag = g_getenv("VARNELTEAM_ANNOUNCE_START"); flag != nullptr && flag == std::string("1"))
    loop.announce_start();
  varnel::gtk::GtkWindowHost windows(loop, window_options);
  varnel::gtk::AppIndicatorTray tray(icon_dir);
  varnel::gtk::UnixSocketInstance instance;
  varnel::gtk::NativeFolderPicker picker(windows);
  varnel::gtk::XdgAutostart autostart(std::string(g_get_user_config_dir()) + "/autostart/VarnelTeam.desktop",
                                      running_executable(argv[0]));
  varnel::gtk::StatvfsDisk disk;
  varnel::gtk::PosixEnvironment environment;
  varnel::gtk::PthreadThreads threads;

  varnel::platform::Platform platform{loop,      windows, tray,        instance, picker,
                                      autostart, disk,    environment, threads};
  return varnel::run_host(platform, args);
}
