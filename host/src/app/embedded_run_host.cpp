/*
 * Runs the host with the page assets compiled into this executable.
 */
#include "app/embedded_asset.hpp"
#include "app/host_main.hpp"

namespace varnel {

int run_host(platform::Platform& platform, std::span<const std::string> args) {
  return run_host(platform, args, embedded_assets());
}

}  // namespace varnel
