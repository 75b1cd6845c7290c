/*
 * Turns the JSON settings document into service_settings, or into one error text naming a problem.
 * A small reader wraps one JSON object and a location label; its getters return a fallback on any
 * problem and record only the first error. A caller can therefore read every field of an entry and
 * check the error once. Sections are found through list(), accounts and connections are read entry
 * by entry, and the dotted streaming keys are checked last.
 */
#include "config/settings.hpp"

#include "config/stream_quality.hpp"
#include "http/character_count.hpp"

#include <algorithm>
#include <fstream>

namespace vt::demo {
using json = nlohmann::json;

namespace {
// where prefixes each message, for example "administrators[2]: missing \"email\"".
struct reader {
  const json& obj;
  std::string where;
  std::optional<std::string> error;

  std::string text(const char* key, bool required = true, std::string fallback = {}) {
    auto it = obj.find(key);
    // A null value counts as absent: an optional field then gives its fallback silently, and a
    // required one records "missing".
    if (it == obj.end() || it->is_null()) {
      if (required && !error) error = where + ": missing \"" + key + "\"";
      return fallback;
    }
    // A value of the wrong type is an error even for an optional field.
    if (!it->is_string()) {
      if (!error) error = where + ": \"" + key + "\" must be a text";
      return fallback;
    }
    return it->get<std::string>();
  }
  std::optional<std::string> optional_text(const char* key) {
    auto it = obj.find(key);
    if (it == obj.end() || it->is_null()) return std::nullopt;
    // The value is present and non-null here, so text fails only on a non-string value.
    return text(key);
  }
  bool boolean(const char* key, bool fallback) {
    auto it = obj.find(key);
    // Only an absent key gives the fallback; null is reported as not being true or false.
    if (it == obj.end()) return fallback;
    if (!it->is_boolean()) {
      if (!error) error = where + ": \"" + key + "\" must be true or false";
      return fallback;
    }
    return it->get<bool>();
  }
  std::vector<std::string> texts(const char* key) {
    std::vector<std::string> out;
    auto it = obj.find(key);
    if (it == obj.end()) return out;
    if (!it->is_array()) {
      if (!error) error = where + ": \"" + key + "\" must be a list";
      return out;
    }
    for (const auto& v : *it) {
      if (!v.is_string()) {
        if (!error) error = where + ": \"" + key + "\" must hold texts";
        // Stops at the first non-text item, returning what was read so far along with the recorded
        // error.
        return out;
      }
      out.push_back(v.get<std::string>());
    }
    return out;
  }
};

// An absent section gives nullptr with no error. A non-list section gives nullptr and sets the
// shared error, which parse_settings checks only after all three sections. A later wrong section
// replaces an earlier message.
const json* list(const json& j, const char* key, std::optional<std::string>& error) {
  auto it = j.find(key);
  if (it == j.end()) return nullptr;
  if (!it->is_array()) {
    error = std::string{"\""} + key + "\" must be a list";
    return nullptr;
  }
  return &*it;
}
}  // namespace

std::expected<service_settings, std::string> parse_settings(const json& j) {
  if (!j.is_object()) return std::unexpected("the settings must be a JSON object");
  service_settings s;
  reader top{j, "settings", std::nullopt};
  s.jwt_signing_key = top.text("jwtSigningKey");
  if (top.error) return std::unexpected(*top.error);
  // Counted in code points, so 32 two-byte letters pass. Text that is not well-formed UTF-8 counts
  // as zero and is refused.
  if (count_characters(s.jwt_signing_key).value_or(0) < 32)
    return std::unexpected("settings: \"jwtSigningKey\" must be at least 32 characters");
  if (auto it = j.find("pbkdf2Iterations"); it != j.end()) {
    // When the key is absent, the default of service_settings stays. When it is present, it must
    // be an integer from 1000 to 10000000.
    if (!it->is_number_integer() || it->get<long long>() < 1000 || it->get<long long>() > 10'000'000)
      return std::unexpected("settings: \"pbkdf2Iterations\" must be an integer from 1000 to 10000000");
    s.pbkdf2_iterations = it->get<int>();
  }
  std::optional<std::string> error;
  if (auto admins = list(j, "administrators", error)) {
    for (std::size_t i = 0; i < admins->size(); ++i) {
      const auto& a = (*admins)[i];
      if (!a.is_object())
        return std::unexpected("administrators[" + std::to_string(i) + "] must be an object");
      reader r{a, "administrators[" + std::to_string(i) + "]", std::nullopt};
      admin_seed seed;
      seed.id = r.text("id");
      seed.email = r.text("email");
      seed.display_name = r.text("displayName");
      seed.role = r.text("role");
      seed.password = r.text("password");
      seed.status = r.text("status", false, "Active");
      seed.organization_id = r.optional_text("organizationId");
      seed.totp_secret = r.optional_text("totpSecret");
      seed.recovery_codes = r.texts("recoveryCodes");
      seed.capabilities = r.texts("capabilities");
      seed.can_export_logs = r.boolean("canExportLogs", false);
      seed.created_utc = r.text("createdUtc", false, "2024-01-15T09:00:00.000Z");
      // Errors in tabPermissions return at once, before the reader's error is checked. They are
      // therefore reported even when an earlier field of the same entry was also wrong.
      if (auto tabs = a.find("tabPermissions"); tabs != a.end()) {
        if (!tabs->is_array()) return std::unexpected(r.where + ": \"tabPermissions\" must be a list");
        for (const auto& t : *tabs) {
          if (!t.is_object() || !t.contains("tab") || !t["tab"].is_string() || !t.contains("level") ||
              !t["level"].is_string())
            return std::unexpected(r.where + ": each tab permission needs \"tab\" and \"level\" texts");
          seed.tab_permissions.emplace_back(t["tab"].get<std::string>(), t["level"].get<std::string>());
        }
      }
      // The first field problem of this entry rejects the whole settings.
      if (r.error) return std::unexpected(*r.error);
      s.administrators.push_back(std::move(seed));
    }
  }
  if (auto emps = list(j, "employees", error)) {
    for (std::size_t i = 0; i < emps->size(); ++i) {
      const auto& e = (*emps)[i];
      if (!e.is_object()) return std::unexpected("employees[" + std::to_string(i) + "] must be an object");
      reader r{e, "employees[" + std::to_string(i) + "]", std::nullopt};
      employee_seed seed;
      seed.id = r.text("id");
      seed.email = r.text("email");
      seed.display_name = r.text("displayName");
      seed.job_title = r.text("jobTitle", false);
      seed.password = r.text("password");
      seed.status = r.text("status", false, "Active");
      seed.must_change_password = r.boolean("mustChangePassword", false);
      seed.phone = r.optional_text("phone");
      seed.consents_granted_utc = r.optional_text("consentsGrantedUtc");
      if (auto vi = e.find("vmIndex"); vi != e.end()) {
        // A negative number is refused; an absent vmIndex keeps 0.
        if (!vi->is_number_integer() || vi->get<int>() < 0)
          return std::unexpected(r.where + ": \"vmIndex\" must be a non-negative integer");
        seed.vm_index = vi->get<int>();
      }
      if (r.error) return std::unexpected(*r.error);
      s.employees.push_back(std::move(seed));
    }
  }
  if (auto conns = list(j, "ssoConnections", error)) {
    for (std::size_t i = 0; i < conns->size(); ++i) {
      const auto& c = (*conns)[i];
      if (!c.is_object())
        return std::unexpected("ssoConnections[" + std::to_string(i) + "] must be an object");
      reader r{c, "ssoConnections[" + std::to_string(i) + "]", std::nullopt};
      // Elements of a braced initializer are evaluated left to right. When several fields are
      // missing, the message names id first.
      sso_connection conn{r.text("id"), r.text("displayName"), r.text("accountEmail")};
      if (r.error) return std::unexpected(*r.error);
      s.sso_connections.push_back(std::move(conn));
    }
  }
  if (error) return std::unexpected(*error);
  if (auto values = j.find("serviceSettings"); values != j.end()) {
    if (!values->is_object()) return std::unexpected("settings: \"serviceSettings\" must be an object");
    // The name must match a profile of stream_qualities exactly, letter case included.
    if (auto q = values->find("Streaming.DefaultQuality"); q != values->end()) {
      if (!q->is_string() || !stream_quality_of(q->get<std::string>()))
        return std::unexpected("settings: \"Streaming.DefaultQuality\" must be one of Thumbnail, Low, "
                               "Balanced, High, Native");
      s.streaming.default_quality = q->get<std::string>();
    }
    if (auto ice = values->find("Streaming.IceServers"); ice != values->end()) {
      if (!ice->is_array() || std::ranges::any_of(*ice, [](const json& e) { return !e.is_object(); }))
        return std::unexpected("settings: \"Streaming.IceServers\" must be a list of objects");
      // The array is stored as given, with each server object unchanged.
      s.streaming.ice_servers = *ice;
    }
  }
  return s;
}

std::expected<service_settings, std::string> load_settings(const std::filesystem::path& file) {
  std::ifstream in{file};
  if (!in) return std::unexpected("cannot open the settings file " + file.string());
  // The parse is told not to throw, so invalid JSON comes back as a discarded value.
  auto j = json::parse(in, nullptr, false);
  if (j.is_discarded()) return std::unexpected("the settings file " + file.string() + " is not valid JSON");
  auto s = parse_settings(j);
  // Every parse message is prefixed with the file path.
  if (!s) return std::unexpected(file.string() + ": " + s.error());
  return s;
}
}  // namespace vt::demo
