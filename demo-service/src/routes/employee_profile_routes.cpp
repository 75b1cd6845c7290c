// The signed-in employee's own record: profile, picture, password and consents.
#include "auth/password_hash.hpp"
#include "http/trimmed.hpp"
#include "routes/kit/guarded.hpp"
#include "routes/kit/json_body.hpp"
#include "routes/portal_texts.hpp"
#include "routes/route_tables.hpp"
#include "state/employee_consent.hpp"

namespace vt::demo {
namespace {
// A 256 × 256 JPEG is some 30 KB; this leaves room for a PNG of the same picture.
constexpr std::size_t largest_picture_address = 700'000;

// An empty account, as when update_employee finds nothing to change, answers 401 rather than a
// profile.
response profile_of(const std::optional<employee_account>& e) {
  if (!e) return error_response(http::status::unauthorized, "The account is not active.", "account_inactive");
  return json_response(http::status::ok, employee_profile_json(*e));
}

// The current password is checked before the new one is judged against the policy, and the update
// clears must_change_password, ending any forced change.
response change_password(service_state& state, const route_call& c) {
  auto current = text_member(c.body, "currentPassword");
  auto next = text_member(c.body, "newPassword");
  if (!current || current->empty()) return bad_request("Enter your current password.");
  if (!next || next->empty()) return bad_request("A new password is required.");
  if (!state.accounts.check_employee_password(c.employee.id, *current))
    return error_response(http::status::bad_request, "The current password is wrong.", "wrong_password");
  if (auto r = password_refusal(*next, "Your new password")) return bad_request(*r);
  // Hashed with the configured PBKDF2 iteration count before the account is updated.
  auto hash = hash_password(*next, state.settings.pbkdf2_iterations);
  return profile_of(state.accounts.update_employee(c.employee.id, [&](employee_account& e) {
    e.password_hash = hash;
    e.must_change_password = false;
  }));
}

// All three fields are validated before anything is written, so a bad phone number leaves the name
// and title unchanged too.
response save_profile(service_state& state, const route_call& c) {
  auto name = required_text(c.body, "displayName", "Your name is required.");
  if (!name) return name.error();
  const auto& display_name = *name;
  auto job_title = optional_text(c.body, "jobTitle", "The job title");
  if (!job_title) return job_title.error();
  auto phone = optional_text(c.body, "phone", "The phone number");
  if (!phone) return phone.error();
  if (auto r = length_refusal(display_name, longest_portal_name, "Your name")) return bad_request(*r);
  if (auto r = length_refusal(*job_title, longest_portal_name, "The job title")) return bad_request(*r);
  if (auto r = length_refusal(*phone, longest_portal_phone, "The phone number")) return bad_request(*r);
  return profile_of(state.accounts.update_employee(c.employee.id, [&](employee_account& e) {
    e.display_name = display_name;
    e.job_title = *job_title;
    e.phone = phone->empty() ? std::nullopt : std::optional<std::string>{*phone};
  }));
}

// Checks base64 shape without decoding: a non-empty length divisible by four, at most two trailing
// '=' and only the standard alphabet before them; 'QUJD' and 'QQ==' pass, while 'QQ=' and 'Q==='
// fail.
bool is_base64(std::string_view text) {
  if (text.empty() || text.size() % 4 != 0) return false;
  // For text made only of '=', find_last_not_of gives npos, and npos + 1 wraps to 0, leaving an
  // empty body that the padding check then refuses.
  auto body = text.substr(0, text.find_last_not_of('=') + 1);
  if (text.size() - body.size() > 2) return false;
  return std::ranges::all_of(body, [](char ch) {
    return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '+' ||
           ch == '/';
  });
}

// A picture of the portal's own making: a JPEG or PNG data address of bounded size.
std::optional<std::string> picture_refusal(std::string_view address) {
  // The size limit covers the whole data address, prefix included, and is checked first.
  if (address.size() > largest_picture_address) return "The picture is too large. Choose a smaller one.";
  // Only these two exact prefixes are accepted, and a matching prefix settles the answer either
  // way.
  for (std::string_view prefix : {"data:image/jpeg;base64,", "data:image/png;base64,"})
    if (address.starts_with(prefix))
      return is_base64(address.substr(prefix.size()))
                 ? std::nullopt
                 : std::optional<std::string>{"The picture could not be read."};
  return "The picture must be a JPEG or PNG image.";
}

response set_avatar(service_state& state, const route_call& c) {
  auto it = c.body.find("avatarUrl");
  // The member must be present: null removes the picture, a valid string replaces it, and anything
  // else is refused.
  if (it == c.body.end()) return bad_request("\"avatarUrl\" is required: a picture, or null to remove it.");
  std::optional<std::string> picture;
  if (!it->is_null()) {
    if (!it->is_string()) return bad_request("The picture must be a JPEG or PNG image.");
    if (auto r = picture_refusal(it->get_ref<const std::string&>())) return bad_request(*r);
    picture = it->get<std::string>();
  }
  return profile_of(
      state.accounts.update_employee(c.employee.id, [&](employee_account& e) { e.avatar_url = picture; }));
}

response set_consent(service_state& state, const route_call& c) {
  auto kind = consent_of_path(c.rr.param("kind"));
  if (!kind) return error_response(http::status::not_found, "There is no such consent.", "not_found");
  auto granted = c.body.find("granted");
  if (granted == c.body.end() || !granted->is_boolean())
    return bad_request("\"granted\" must be true or false.");
  bool grant = granted->get<bool>();
  // Granting an already granted consent keeps its original time, and withdrawing clears it.
  auto changed = state.accounts.update_employee(c.employee.id, [&](employee_account& e) {
    auto& field = consent_field(e, *kind);
    if (!grant)
      field.reset();
    else if (!field)
      field = format_utc(c.rr.now);
  });
  // An audit entry is written whenever the update returned an account, whether or not the
  // consent's state actually changed.
  if (changed) {
    audit_event e;
    e.when = c.rr.now;
    e.event_type = grant ? "ConsentGranted" : "ConsentWithdrawn";
    e.actor_id = c.employee.id;
    // The machine is named only when the employee is bound to one.
    if (auto vm = state.fleet.find_by_employee_account(c.employee.id)) e.vm_id = vm->id;
    if (!c.rr.remote_address.empty()) e.source_address = c.rr.remote_address;
    e.result = "Success";
    e.metadata = "consent=" + std::string{consent_path(*kind)};
    state.audit.append(std::move(e));
  }
  return profile_of(changed);
}

}  // namespace

route_family employee_profile_routes(service_state& state) {
  const route_kit kit{state};
  return {{
              {http::verb::get, "/api/employee/me", kit.employee([](const route_call& c) {
                 return json_response(http::status::ok, employee_profile_json(c.employee));
               })},
              {http::verb::post, "/api/employee/logout",
               kit.employee([](const route_call&) { return no_content(); })},
              {http::verb::post, "/api/employee/change-password", kit.employee(reads::body, change_password)},
              {http::verb::put, "/api/employee/me", kit.employee(reads::body, save_profile)},
              {http::verb::put, "/api/employee/me/avatar", kit.employee(reads::body, set_avatar)},
              {http::verb::put, "/api/employee/consent/{kind}", kit.employee(reads::body, set_consent)},
          },
          {}};
}
}  // namespace vt::demo
