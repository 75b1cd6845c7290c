#pragma once
// The settings file: signing key, demo accounts (passwords in the file, hashed at
// load and never kept or logged in clear), single sign-on connections.
#include <nlohmann/json.hpp>

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vt::demo {

struct admin_seed {
  std::string id;
  std::string email;
  std::string display_name;
  std::string role;
  std::string password;
  std::string status = "Active";
  std::optional<std::string> organization_id;
  std::optional<std::string> totp_secret;  // base32
  std::vector<std::string> recovery_codes;
  std::vector<std::pair<std::string, std::string>> tab_permissions;  // tab, level
  std::vector<std::string> capabilities;
  bool can_export_logs = false;
  std::string created_utc;
};

struct employee_seed {
  std::string id;
  std::string email;
  std::string display_name;
  std::string job_title;
  std::string password;
  std::string status = "Active";
  bool must_change_password = false;
  std::optional<std::string> phone;
  int vm_index = 0;                                 // which generated machine is theirs
  std::optional<std::string> consents_granted_utc;  // all three consents given then; none when absent
};

struct sso_connection {
  std::string id;
  std::string display_name;
  std::string account_email;  // the demo administrator this provider signs in
};

// The operational settings of live views, under their dotted keys in "serviceSettings".
struct streaming_settings {
  std::string default_quality = "Balanced";              // Streaming.DefaultQuality
  nlohmann::json ice_servers = nlohmann::json::array();  // Streaming.IceServers
};

struct service_settings {
  std::string jwt_signing_key;
  int pbkdf2_iterations = 60000;
  std::vector<admin_seed> administrators;
  std::vector<employee_seed> employees;
  std::vector<sso_connection> sso_connections;
  streaming_settings streaming;
};

std::expected<service_settings, std::string> parse_settings(const nlohmann::json& j);
std::expected<service_settings, std::string> load_settings(const std::filesystem::path& file);
}  // namespace vt::demo
