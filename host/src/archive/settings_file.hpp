#pragma once
// "archive.json" in the per-user settings folder: remembers the archive folder.
#include <filesystem>
#include <optional>
#include <string>

#include "archive/durable_write.hpp"
#include "platform/platform.hpp"

namespace varnel {

struct StoredSettings {
  std::optional<std::string> folder;
  bool operator==(const StoredSettings&) const = default;
};

// The exact file content: pretty-printed, two-space indent, no final line break.
// Bytes of `folder` that are not UTF-8 are replaced by U+FFFD.
std::string serialize_settings(const StoredSettings& settings);

// Other members are ignored; a missing or null `folder` is no folder. Not an object, a
// `folder` of another type, or anything but white space after the object is an error.
Result<StoredSettings> parse_settings(std::string_view text);

// <config dir>/com.varnelpro.screenmonitor/archive.json; creates the folder each time.
Result<std::filesystem::path> resolve_settings_path(platform::Environment& environment);

Result<StoredSettings> load_settings(platform::Environment& environment);
Result<void> save_settings(platform::Environment& environment, const StoredSettings& settings,
                           FileOperations& files = system_file_operations());

}  // namespace varnel
