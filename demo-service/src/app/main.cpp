/*
 * Finds the executable's folder, parses the options and settings, then runs the service until it
 * is stopped. Exit code 0 means success or help, 2 means bad options or settings, and 1 means an
 * exception while starting or running.
 */
#include "app/service_app.hpp"
#include "config/settings.hpp"

#include <filesystem>
#include <iostream>

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // When /proc/self/exe cannot be read, the working directory is used as the base for default
  // paths.
  auto exe = fs::read_symlink("/proc/self/exe", ec);
  auto exe_dir = ec ? fs::current_path() : exe.parent_path();
  auto options = vt::demo::parse_options(argc, argv, exe_dir);
  if (!options) {
    // parse_options reports --help as an error holding the usage text. That error is told apart by
    // its prefix and printed to stdout with exit code 0.
    bool help = options.error().starts_with("usage:");
    (help ? std::cout : std::cerr) << options.error();
    return help ? 0 : 2;
  }
  auto settings = vt::demo::load_settings(options->settings_path);
  if (!settings) {
    std::cerr << "varnel-demo-service: " << settings.error() << "\n";
    return 2;
  }
  try {
    vt::demo::service_app app{*options, std::move(*settings)};
    app.start();
    std::cout << "listening on " << app.own_origin() << std::endl;
    app.run(true);
  } catch (const std::exception& e) {
    std::cerr << "varnel-demo-service: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
