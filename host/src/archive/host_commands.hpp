#pragma once
// The host commands the page calls, registered into a command table.
#include <memory>
#include <string>

#include "app/command_table.hpp"
#include "archive/archive_store.hpp"
#include "platform/platform.hpp"

namespace varnel {

inline constexpr std::string_view k_default_device_name = "this computer";

// COMPUTERNAME, else the host name, else "this computer"; values that are empty or not
// UTF-8 text count as missing.
std::string device_name(platform::Environment& environment);

// What the commands reach. The commands hold `store` weakly (the caller keeps it alive
// for as long as they should work); a folder dialog's worker holds it while it runs.
struct HostCommandDeps {
  std::shared_ptr<ArchiveStore> store;
  platform::Environment& environment;
  platform::Autostart& autostart;
  platform::FolderPicker& folder_picker;
  platform::Threads& threads;
  platform::EventLoop& loop;
};

// archive_get_folder, archive_choose_folder, archive_set_folder, archive_clear_folder,
// archive_free_space, archive_write_file, device_name, autostart_get, autostart_set.
Result<void> register_host_commands(CommandTable& table, HostCommandDeps deps);

OrderedJson write_result_json(const WriteResult& result);

}  // namespace varnel
