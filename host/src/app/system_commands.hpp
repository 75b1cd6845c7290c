#pragma once
// The host commands about this computer: its name, and starting the host at login.
#include <string>
#include <string_view>

#include "bridge/command_table.hpp"
#include "platform/platform.hpp"

namespace varnel {

inline constexpr std::string_view k_default_device_name = "this computer";

// COMPUTERNAME, else the host name, else "this computer"; values that are empty or not
// UTF-8 text count as missing.
std::string device_name(platform::Environment& environment);

// device_name, autostart_get, autostart_set. The start-at-login entry is a file, so the
// autostart commands run on the work queue.
Result<void> register_system_commands(CommandTable& table, platform::Environment& environment,
                                      platform::Autostart& autostart);

}  // namespace varnel
