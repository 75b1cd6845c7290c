/*
 * Reads and writes the host's settings as a small JSON object in archive.json, inside a private
 * per-app folder under the user's config directory. Loading resolves the path, reads the whole
 * file and parses it. Saving serialises the settings and replaces the file in one step through
 * replace_file, readable by the owner only.
 */
#include "archive/settings_file.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "archive/archive_path.hpp"
#include "product/product.hpp"

namespace varnel {

namespace {

constexpr std::string_view k_file_name = "archive.json";

}  // namespace

std::string serialize_settings(const StoredSettings& settings) {
  const nlohmann::json value = settings.folder ? nlohmann::json(*settings.folder) : nlohmann::json(nullptr);
  // Only the folder is written; replace mode turns invalid UTF-8 in it into the replacement
  // character instead of throwing.
  return "{\n  \"folder\": " + value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n}";
}

Result<StoredSettings> parse_settings(std::string_view text) {
  if (!is_valid_utf8(text)) return std::unexpected(Error{"the settings file is not UTF-8 text"});
  // parse() insists that only white space follows the value.
  const nlohmann::json value = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (value.is_discarded()) return std::unexpected(Error{"the settings file is not valid JSON"});
  if (!value.is_object()) return std::unexpected(Error{"the settings file does not hold a JSON object"});
  StoredSettings settings;
  // A missing folder and a null folder both load as no folder; any other keys are ignored.
  if (const auto it = value.find("folder"); it != value.end() && !it->is_null()) {
    if (!it->is_string())
      return std::unexpected(Error{"the settings file's folder is neither text nor null"});
    settings.folder = it->get<std::string>();
  }
  return settings;
}

Result<std::filesystem::path> resolve_settings_path(platform::Environment& environment) {
  auto base = environment.user_config_dir();
  if (!base) return std::unexpected(base.error());
  const std::filesystem::path folder = *base / std::string(k_app_id);
  std::error_code ec;
  // The base folder may not exist yet; the app folder itself is made with mkdir so that mode 0700,
  // less what the creation mask removes, applies from creation.
  std::filesystem::create_directories(*base, ec);
  // What the host keeps for the user is private from creation.
  if (!ec && ::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) ec.assign(errno, std::generic_category());
  // An existing name that is not a folder, such as a plain file, is refused.
  if (!ec && !std::filesystem::is_directory(folder, ec) && !ec)
    ec = std::make_error_code(std::errc::not_a_directory);
  if (ec) return std::unexpected(Error{"cannot create the settings folder: " + ec.message()});
  return folder / std::string(k_file_name);
}

Result<StoredSettings> load_settings(platform::Environment& environment) {
  auto path = resolve_settings_path(environment);
  if (!path) return std::unexpected(path.error());
  std::ifstream in(*path, std::ios::binary);
  // A missing file fails here just like any other open failure.
  if (!in) return std::unexpected(Error{"cannot read the settings file: " + system_text(errno)});
  std::ostringstream text;
  text << in.rdbuf();
  // bad() catches read errors; an empty file reads as empty text and then fails as invalid JSON.
  if (in.bad()) return std::unexpected(Error{"cannot read the settings file"});
  return parse_settings(text.str());
}

Result<void> save_settings(platform::Environment& environment, const StoredSettings& settings,
                           FileOperations& files) {
  auto path = resolve_settings_path(environment);
  if (!path) return std::unexpected(path.error());
  // A crash or a full disk mid-save must leave the previous file whole, or the archive
  // folder is forgotten.
  auto saved = replace_file(path->parent_path(), path->filename().string(), serialize_settings(settings),
                            FileAccess::owner_only, files);
  if (!saved) return std::unexpected(Error{"cannot save the settings file: " + saved.error()});
  return {};
}

}  // namespace varnel
