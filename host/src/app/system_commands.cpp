/*
 * Registers the commands about this computer and works out its name. Each registration stops at
 * the first failure and returns it, so later commands are not added. device_name answers on the
 * loop; the autostart reads and writes run off it.
 */
#include "app/system_commands.hpp"

#include "archive/archive_path.hpp"

namespace varnel {

namespace {

// Absent, empty and non-UTF-8 values all become nullopt, so device_name falls through to its next
// source.
std::optional<std::string> usable_text(std::optional<std::string> value) {
  if (!value || value->empty() || !is_valid_utf8(*value)) return std::nullopt;
  return value;
}

// Turns the autostart state into a JSON boolean, passing an error through unchanged.
Result<OrderedJson> enabled_json(Result<bool> enabled) {
  if (!enabled) return std::unexpected(enabled.error());
  return OrderedJson(*enabled);
}

}  // namespace

std::string device_name(platform::Environment& environment) {
  // An empty COMPUTERNAME falls through to the host name, and then to "this computer".
  if (auto name = usable_text(environment.variable("COMPUTERNAME"))) return *name;
  if (auto name = usable_text(environment.host_name())) return *name;
  return std::string(k_default_device_name);
}

Result<void> register_system_commands(CommandTable& table, platform::Environment& environment,
                                      platform::Autostart& autostart) {
  if (auto added = table.add_json("device_name", Runs::on_loop,
                                  [&environment](const Json&) -> Result<OrderedJson> {
                                    return OrderedJson(device_name(environment));
                                  });
      !added)
    return added;
  if (auto added = table.add_json("autostart_get", Runs::off_loop,
                                  [&autostart](const Json&) { return enabled_json(autostart.is_enabled()); });
      !added)
    return added;
  return table.add_json("autostart_set", Runs::off_loop,
                        [&autostart](const Json& args) -> Result<OrderedJson> {
                          // An error reading "enabled" is returned before the autostart entry is
                          // touched.
                          auto enabled = bool_argument(args, "enabled");
                          if (!enabled) return std::unexpected(enabled.error());
                          // A failed enable or disable returns its error without reading the state
                          // again.
                          if (auto changed = *enabled ? autostart.enable() : autostart.disable(); !changed)
                            return std::unexpected(changed.error());
                          // What the system says now, not what was asked.
                          return enabled_json(autostart.is_enabled());
                        });
}

}  // namespace varnel
