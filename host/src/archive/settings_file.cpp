#include "archive/settings_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app/startup_rules.hpp"
#include "archive/archive_path.hpp"

namespace varnel {

namespace {

constexpr std::string_view k_file_name = "archive.json";

std::string system_text(int error) { return std::strerror(error); }

}  // namespace

std::string serialize_settings(const StoredSettings& settings) {
  const nlohmann::json value = settings.folder ? nlohmann::json(*settings.folder) : nlohmann::json(nullptr);
  return "{\n  \"folder\": " + value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n}";
}

Result<StoredSettings> parse_settings(std::string_view text) {
  if (!is_valid_utf8(text)) return std::unexpected(Error{"the settings file is not UTF-8 text"});
  // parse() insists that only white space follows the value.
  const nlohmann::json value = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (value.is_discarded()) return std::unexpected(Error{"the settings file is not valid JSON"});
  if (!value.is_object()) return std::unexpected(Error{"the settings file does not hold a JSON object"});
  StoredSettings settings;
  if (const auto it = value.find("folder"); it != value.end() && !it->is_null()) {
    if (!it->is_string()) return std::unexpected(Error{"the settings file's folder is neither text nor null"});
    settings.folder = it->get<std::string>();
  }
  return settings;
}

Result<std::filesystem::path> resolve_settings_path(platform::Environment& environment) {
  auto base = environment.user_config_dir();
  if (!base) return std::unexpected(base.error());
  const std::filesystem::path folder = *base / std::string(k_app_id);
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) return std::unexpected(Error{"cannot create the settings folder: " + ec.message()});
  return folder / std::string(k_file_name);
}

Result<StoredSettings> load_settings(platform::Environment& environment) {
  auto path = resolve_settings_path(environment);
  if (!path) return std::unexpected(path.error());
  std::ifstream in(*path, std::ios::binary);
  if (!in) return std::unexpected(Error{"cannot read the settings file: " + system_text(errno)});
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) return std::unexpected(Error{"cannot read the settings file"});
  return parse_settings(text.str());
}

Result<void> save_settings(platform::Environment& environment, const StoredSettings& settings) {
  auto path = resolve_settings_path(environment);
  if (!path) return std::unexpected(path.error());
  const std::string content = serialize_settings(settings);
  const int fd = ::open(path->c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return std::unexpected(Error{"cannot save the settings file: " + system_text(errno)});
  std::size_t done = 0;
  while (done < content.size()) {
    const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int error = n < 0 ? errno : EIO;
      ::close(fd);
      return std::unexpected(Error{"cannot save the settings file: " + system_text(error)});
    }
    done += static_cast<std::size_t>(n);
  }
  if (::close(fd) != 0) return std::unexpected(Error{"cannot save the settings file: " + system_text(errno)});
  return {};
}

}  // namespace varnel
