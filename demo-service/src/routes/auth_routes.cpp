/*
 * Serves administrator sign-in through two paths. The first is a JSON password login with an
 * optional second-factor code. The second is a single sign-on flow whose provider page this
 * service renders itself. Refresh tokens travel in a cookie that /refresh rotates and /logout
 * revokes, and both routes refuse foreign origins before touching it. The single sign-on steps run
 * in order: /start checks the return address and opens an attempt in an sso_book shared by the
 * three sso routes, GET /sso/authorize shows the form for it, and POST /sso/authorize consumes it
 * on cancel or correct credentials. Password login and the sso form share the limiter key "login:"
 * plus the remote address, so failures on either path count against both.
 */
#include "auth/crypto.hpp"
#include "http/cookies.hpp"
#include "http/header_value.hpp"
#include "http/trimmed.hpp"
#include "http/url.hpp"
#include "routes/kit/guarded.hpp"
#include "routes/kit/json_body.hpp"
#include "routes/refresh_cookie.hpp"
#include "routes/route_tables.hpp"
#include "server/server_context.hpp"

#include <memory>
#include <mutex>

namespace vt::demo {
namespace {
using namespace std::chrono;
// Shared by the JSON login and the sso form, so a blocked address sees the same message on both
// paths.
constexpr std::string_view too_many = "Too many attempts. Please wait a minute and try again.";

// The Host header exactly as sent, empty when absent; it is compared with the request origin to
// decide whether the refresh cookie is set in its cross-site form.
std::string host_of(const route_request& rr) { return std::string{rr.header(http::field::host)}; }

// A request that carries a foreign Origin must not use or change the cookie:
// with SameSite=None any site could otherwise rotate or revoke it.
bool foreign_origin(const route_request& rr) {
  // True only when an Origin header was sent yet rr.origin is empty; a request with no Origin
  // header at all passes.
  return !rr.header(http::field::origin).empty() && rr.origin.empty();
}

// Claims for an access token issued now and expiring after the configured lifetime; for example, a
// 900 s lifetime issued at unix time 1000 expires at 1900.
access_claims admin_claims(const administrator& a, const service_state& state, system_clock::time_point now) {
  return {a.id,           a.role,       a.email,
          a.display_name, to_unix(now), to_unix(now + state.config.access_token_lifetime)};
}

// Signs the administrator in: access token in the body, refresh token in the cookie.
response signed_in(service_state& state, const administrator& a, system_clock::time_point now,
                   bool cross_site) {
  // The login time is recorded first and the record is read back, so the returned administrator
  // and token reflect it; if the read finds nothing, the caller's copy is used.
  state.accounts.record_admin_login(a.id, format_utc(now));
  auto fresh = state.accounts.find_admin(a.id).value_or(a);
  auto token = sign_access_token(admin_claims(fresh, state, now), state.settings.jwt_signing_key);
  auto res =
      json_response(http::status::ok, {{"accessToken", token},
                                       {"mfaRequired", false},
                                       {"expiresInSeconds", state.config.access_token_lifetime.count()},
                                       {"administrator", to_json(fresh)}});
  issue_refresh_cookie(res, state, a.id, now, cross_site);
  return res;
}

// Escapes the five characters special in HTML text and quoted attributes, so names, emails and the
// state key can sit inside the sso form; for example, a"<b becomes a&quot;&lt;b.
std::string html_escape(std::string_view s) {
  std::string out;
  for (char c : s) {
    switch (c) {
    case '&':
      out += "&amp;";
      break;
    case '<':
      out += "&lt;";
      break;
    case '>':
      out += "&gt;";
      break;
    case '"':
      out += "&quot;";
      break;
    case '\'':
      out += "&#39;";
      break;
    default:
      out.push_back(c);
    }
  }
  return out;
}

response html_page(http::status status, std::string body) {
  // 11 is the HTTP/1.1 version number.
  response res{status, 11};
  res.set(http::field::content_type, "text/html; charset=utf-8");
  // The page holds a form and is never cached; the policy allows only inline styles and form posts
  // to this origin, and the page may not be framed.
  res.set(http::field::cache_control, "no-store");
  res.set("Content-Security-Policy", "default-src 'none'; style-src 'unsafe-inline'; form-action 'self'");
  res.set("X-Frame-Options", "DENY");
  res.body() = std::move(body);
  res.prepare_payload();
  return res;
}

// Answered as HTML because the browser, not the console script, lands on the authorize page when
// its state key is unknown or past expiry.
response sign_in_expired() {
  return html_page(http::status::bad_request,
                   "<!doctype html><meta charset=\"utf-8\"><title>Sign-in expired</title><p>This sign-in "
                   "request is unknown or has expired. Start again from the console.</p>");
}

// One pending single sign-on attempt: the connection, where to send the browser afterwards, and
// when it stops being usable (/start sets ten minutes).
struct sso_request {
  std::string connection_id;
  std::string return_url;
  system_clock::time_point expires;
};

// Sign-in attempts started by /start and finished on the provider page.
struct sso_book {
  // Every member function locks this, because the same book is reached from several route
  // handlers.
  std::mutex mutex;
  std::map<std::string, sso_request> pending;

  // Drops every expired attempt before adding the new one, so only live attempts accumulate; the
  // returned random key becomes the state parameter.
  std::string open(sso_request r, system_clock::time_point now) {
    std::lock_guard lock{mutex};
    for (auto it = pending.begin(); it != pending.end();)
      it = it->second.expires < now ? pending.erase(it) : std::next(it);
    auto key = random_token(18);
    pending[key] = std::move(r);
    return key;
  }
  // Looks without consuming, so the form can be shown again under the same key after a wrong
  // password or a block. Expired entries read as absent but stay in the map until the next open.
  std::optional<sso_request> peek(const std::string& key, system_clock::time_point now) {
    std::lock_guard lock{mutex};
    auto it = pending.find(key);
    if (it == pending.end() || it->second.expires < now) return std::nullopt;
    return it->second;
  }
  // Consumes the attempt: the entry is erased even when it has expired, so each key yields at most
  // one outcome; an expired entry still returns nullopt.
  std::optional<sso_request> take(const std::string& key, system_clock::time_point now) {
    std::lock_guard lock{mutex};
    auto it = pending.find(key);
    if (it == pending.end()) return std::nullopt;
    auto r = it->second;
    pending.erase(it);
    if (r.expires < now) return std::nullopt;
    return r;
  }
};

// Appends sso=<result> after cutting any fragment, since text after '#' is the fragment and would
// swallow the added query. A bare origin with fragment #x and result success ends in
// /?sso=success, while a path /p?a=1 becomes /p?a=1&sso=success.
std::string with_sso_result(const std::string& return_url, std::string_view result) {
  auto base = return_url;
  auto hash = base.find('#');
  if (hash != std::string::npos) base.resize(hash);
  auto p = parse_origin(base);
  // A bare origin gets the root path so the query lands on the console's page.
  if (p && base.size() == p->origin.size()) base += "/";
  return base + (base.find('?') == std::string::npos ? "?" : "&") + "sso=" + std::string{result};
}

response return_address_refused() {
  return error_response(http::status::bad_request, "The return address is not allowed.",
                        "invalid_return_url");
}

// Sends the browser back to the console with the outcome of the sign-in.
response back_to_console(const std::string& return_url, std::string_view result) {
  // redirect_to yields nothing when it rejects the address; that case answers 400 instead of a
  // redirect, which the POST handler checks before issuing a cookie.
  if (auto res = redirect_to(with_sso_result(return_url, result))) return std::move(*res);
  return return_address_refused();
}

// Every interpolated value goes through html_escape. The hidden state field carries the book key
// back to POST /sso/authorize, and formnovalidate lets Cancel submit even with empty required
// fields.
std::string sso_form(const sso_connection& conn, const std::string& key, const std::string& email,
                     std::string_view error) {
  std::string err = error.empty() ? "" : "<p class=\"err\" role=\"alert\">" + html_escape(error) + "</p>";
  return "<!doctype html><html lang=\"en\"><head><meta charset=\"utf-8\"><title>Sign in with " +
         html_escape(conn.display_name) +
         "</title><style>body{font-family:system-ui,sans-serif;background:#ebe3e6;color:#2e2c33;display:flex;"
         "justify-content:center;padding-top:10vh}form{background:#fff;padding:2rem;border-radius:12px;min-"
         "width:320px}"
         "label{display:block;margin:.8rem 0 .3rem}input{width:100%;padding:.5rem;box-sizing:border-box}"
         "button{margin-top:1rem;margin-right:.5rem;padding:.5rem "
         "1rem}.err{color:#d2664f}</style></head><body>"
         "<form method=\"post\" action=\"/sso/authorize\"><h1>" +
         html_escape(conn.display_name) + "</h1><p>Sign in to continue to VarnelTeam.</p>" + err +
         "<input type=\"hidden\" name=\"state\" value=\"" + html_escape(key) +
         "\"><label for=\"email\">Email</label><input id=\"email\" name=\"email\" type=\"email\" value=\"" +
         html_escape(email) +
         "\" required><label for=\"password\">Password</label><input id=\"password\" name=\"password\" "
         "type=\"password\" required><button type=\"submit\" name=\"action\" value=\"signin\">Sign "
         "in</button>"
         "<button type=\"submit\" name=\"action\" value=\"cancel\" "
         "formnovalidate>Cancel</button></form></body></html>";
}

// Linear search by id that returns null when nothing matches; the pointer refers into
// state.settings.sso_connections.
const sso_connection* find_connection(const service_state& state, const std::string& id) {
  for (const auto& c : state.settings.sso_connections)
    if (c.id == id) return &c;
  return nullptr;
}
}  // namespace

// book is shared by the start and both authorize handlers through shared_ptr copies, so pending
// attempts outlive this call; state and ctx are held by reference and pointer and must outlive the
// returned routes.
route_family auth_routes(service_state& state, const server_context& ctx, auth_config cfg) {
  auto book = std::make_shared<sso_book>();
  const cors_policy* cors = &ctx.cors;
  const route_kit kit{state};
  return {
      {
          {http::verb::post, "/api/auth/login",
           kit.open(reads::body,
                    [&state](const route_call& c) {
                      const auto& rr = c.rr;
                      const auto& b = c.body;
                      auto email = text_member(b, "email");
                      auto password = text_member(b, "password");
                      if (!email || !password) return bad_request("Email and password are required.");
                      std::optional<std::string> code;
                      // totpCode may be absent, null or a string; a string that is blank after
                      // trimming counts as no code at all.
                      if (auto totp = b.find("totpCode"); totp != b.end() && !totp->is_null()) {
                        if (!totp->is_string()) return bad_request("The code must be text.");
                        if (auto t = trim_spaces(totp->get<std::string>()); !t.empty()) code = t;
                      }
                      // The limit is per remote address rather than per account, and it is checked
                      // before any password work.
                      auto key = "login:" + rr.remote_address;
                      if (state.login_limiter.blocked(key, rr.now))
                        return error_response(http::status::too_many_requests, too_many, "too_many_attempts");
                      // Only wrong credentials and wrong codes count as failures; a disabled
                      // account or a missing code does not.
                      auto fail = [&](std::string_view message, std::string_view why) {
                        state.login_limiter.record_failure(key, rr.now);
                        return error_response(http::status::unauthorized, message, why);
                      };
                      // An unknown email and a wrong password give the same 401 and message, so
                      // the reply does not tell which accounts exist.
                      auto admin = state.accounts.find_admin_by_email(trim_spaces(*email));
                      if (!admin || !state.accounts.check_admin_password(admin->id, *password))
                        return fail("Invalid email or password.", "invalid_credentials");
                      // Checked after the password, so only someone who knows the password learns
                      // the account is disabled.
                      if (admin->status != "Active")
                        return error_response(http::status::forbidden,
                                              "This administrator account is disabled.", "account_disabled");
                      // A second factor is required when the account has a TOTP key or any
                      // recovery codes. Without a code, the reply is 200 with mfaRequired true, no
                      // failure is recorded, and the client resends with totpCode.
                      if (admin->totp_key || !admin->recovery_codes.empty()) {
                        if (!code) return json_response(http::status::ok, {{"mfaRequired", true}});
                        // Any result other than accepted counts as a limiter failure.
                        auto result = state.accounts.use_second_factor(admin->id, *code, to_unix(rr.now));
                        if (result != second_factor::accepted)
                          return fail("That code is not correct.", "invalid_code");
                      }
                      // Success resets this address's failure count.
                      state.login_limiter.clear(key);
                      return signed_in(state, *admin, rr.now, is_cross_site(rr.origin, host_of(rr)));
                    })},
          {http::verb::post, "/api/auth/refresh",
           [&state](const route_request& rr) {
             // Computed before any check, so every refusal clears the cookie in the same form it
             // was set.
             bool cross = is_cross_site(rr.origin, host_of(rr));
             // Refused with 403 and the cookie left untouched, so a foreign page can neither
             // rotate nor clear it.
             if (foreign_origin(rr))
               return error_response(http::status::forbidden, "This origin is not allowed.",
                                     "origin_not_allowed");
             auto refuse = [&] {
               auto res =
                   error_response(http::status::unauthorized,
                                  "Your session has expired. Please sign in again.", "session_expired");
               clear_refresh_cookie(res, cross);
               return res;
             };
             // A test control that forces the expired-session path.
             if (state.test_control.refuse_refresh()) return refuse();
             auto token = cookie_value(rr.req, refresh_cookie);
             if (!token) return refuse();
             // Rotation exchanges the presented token for a new one; any outcome other than ok
             // refuses and clears the cookie.
             auto rotated = state.admin_sessions.rotate(*token, rr.now);
             if (rotated.outcome != refresh_outcome::ok) return refuse();
             auto admin = state.accounts.find_admin(rotated.account_id);
             // An account that is gone or no longer Active also loses the just-rotated session, so
             // its new token cannot be used either.
             if (!admin || admin->status != "Active") {
               state.admin_sessions.revoke(rotated.token);
               return refuse();
             }
             auto access =
                 sign_access_token(admin_claims(*admin, state, rr.now), state.settings.jwt_signing_key);
             auto res = json_response(
                 http::status::ok,
                 {{"accessToken", access}, {"expiresInSeconds", state.config.access_token_lifetime.count()}});
             // The rotated token replaces the cookie for the session lifetime, while the access
             // token goes in the body.
             set_refresh_cookie(res, rotated.token, state.admin_sessions.lifetime(), cross);
             return res;
           }},
          {http::verb::post, "/api/auth/logout",
           [&state](const route_request& rr) {
             if (foreign_origin(rr))
               return error_response(http::status::forbidden, "This origin is not allowed.",
                                     "origin_not_allowed");
             // Logout answers 204 even with no cookie or an unknown token, and clears the cookie
             // either way.
             if (auto token = cookie_value(rr.req, refresh_cookie)) state.admin_sessions.revoke(*token);
             auto res = no_content();
             clear_refresh_cookie(res, is_cross_site(rr.origin, host_of(rr)));
             return res;
           }},
          {http::verb::get, "/api/auth/sso/connections",
           [&state](const route_request&) {
             // Only each connection's id and display name are exposed.
             json list = json::array();
             for (const auto& c : state.settings.sso_connections)
               list.push_back({{"id", c.id}, {"displayName", c.display_name}});
             return json_response(http::status::ok, list);
           }},
          {http::verb::get, "/api/auth/sso/{connectionId}/start",
           [&state, book, cors, cfg](const route_request& rr) {
             const auto* conn = find_connection(state, rr.param("connectionId"));
             if (!conn)
               return error_response(http::status::not_found, "Unknown single sign-on connection.",
                                     "not_found");
             // Where to come back to: an explicit returnUrl, else the calling page's origin.
             std::string return_url = rr.query_value("returnUrl").value_or("");
             // When the caller sent no accepted origin either, the service's own origin is used.
             if (return_url.empty()) return_url = rr.origin.empty() ? cfg.own_origin : rr.origin;
             // It ends up in a Location header: a line break there would add headers of its own.
             if (holds_control_character(return_url)) return return_address_refused();
             // The return address's origin must be one the CORS policy admits, so the flow can
             // only send the browser back to an allowed console.
             auto parts = parse_origin(return_url);
             if (!parts || !cors->admits(parts->origin)) return return_address_refused();
             // The attempt expires ten minutes after /start, and its key is URL-encoded into the
             // authorize address.
             auto key = book->open({conn->id, return_url, rr.now + minutes(10)}, rr.now);
             return json_response(
                 http::status::ok,
                 {{"authorizeUrl", cfg.own_origin + "/sso/authorize?state=" + url_encode(key)}});
           }},
          {http::verb::get, "/sso/authorize",
           [&state, book](const route_request& rr) {
             auto key = rr.query_value("state").value_or("");
             auto pending = book->peek(key, rr.now);
             if (!pending) return sign_in_expired();
             const auto* conn = find_connection(state, pending->connection_id);
             // The email field is prefilled with the connection's account_email.
             return html_page(http::status::ok, sso_form(*conn, key, conn->account_email, ""));
           }},
          {http::verb::post, "/sso/authorize",
           [&state, book](const route_request& rr) {
             // Fields come from the URL-encoded form body; peek is used rather than take, so a
             // failed password keeps the attempt open.
             auto form = parse_query(rr.req.body());
             auto key = form.contains("state") ? form["state"] : std::string{};
             auto pending = book->peek(key, rr.now);
             if (!pending) return sign_in_expired();
             const auto* conn = find_connection(state, pending->connection_id);
             // Cancel consumes the attempt and returns to the console with sso=error.
             if (form["action"] == "cancel") {
               book->take(key, rr.now);
               return back_to_console(pending->return_url, "error");
             }
             // Same limiter key as the JSON login, so failures on the two paths add up.
             auto lkey = "login:" + rr.remote_address;
             if (state.login_limiter.blocked(lkey, rr.now))
               return html_page(http::status::too_many_requests,
                                sso_form(*conn, key, form["email"], std::string{too_many}));
             auto admin = state.accounts.find_admin_by_email(trim_spaces(form["email"]));
             // A wrong password keeps the attempt and answers 200 with the form and an error,
             // allowing a retry until the attempt expires.
             if (!admin || !state.accounts.check_admin_password(admin->id, form["password"])) {
               state.login_limiter.record_failure(lkey, rr.now);
               return html_page(http::status::ok,
                                sso_form(*conn, key, form["email"], "Invalid email or password."));
             }
             // From here on, the attempt is consumed whatever the outcome.
             book->take(key, rr.now);
             // A disabled account is sent back with sso=error rather than a message.
             if (admin->status != "Active") return back_to_console(pending->return_url, "error");
             state.login_limiter.clear(lkey);
             auto parts = parse_origin(pending->return_url);
             // Cross-site is judged from the return address's origin, because this request comes
             // from the service's own page, not the console.
             bool cross = is_cross_site(parts ? parts->origin : std::string{}, host_of(rr));
             auto res = back_to_console(pending->return_url, "success");
             // If the redirect was refused, no login is recorded and no session is created.
             if (res.result() != http::status::found) return res;
             state.accounts.record_admin_login(admin->id, format_utc(rr.now));
             // The session exists only as the refresh cookie on this redirect; no access token is
             // issued here.
             issue_refresh_cookie(res, state, admin->id, rr.now, cross);
             return res;
           }},
      },
      {}};
}
}  // namespace vt::demo
