/*
 * Issues and checks HS256 access tokens. The header and claims are serialized to JSON,
 * base64url-encoded and joined with dots, and the HMAC-SHA256 of those two parts under key becomes
 * the third part. A token is accepted only if it has exactly three parts that decode strictly,
 * names HS256, carries a matching signature and the required claims, and has not expired.
 */
#include "auth/jwt.hpp"

#include "auth/crypto.hpp"

#include <nlohmann/json.hpp>

namespace vt::demo {
using json = nlohmann::json;

std::int64_t to_unix(std::chrono::system_clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count();
}

std::string sign_access_token(const access_claims& c, std::string_view key) {
  json header{{"alg", "HS256"}, {"typ", "JWT"}};
  json payload{{"sub", c.sub},   {"role", c.role}, {"email", c.email},
               {"name", c.name}, {"iat", c.iat},   {"exp", c.exp}};
  std::string signing_input = base64url_encode(header.dump()) + "." +
                              base64url_encode(payload.dump(-1, ' ', false, json::error_handler_t::replace));
  auto sig = hmac("SHA256", key, signing_input);
  return signing_input + "." + base64url_encode({reinterpret_cast<const char*>(sig.data()), sig.size()});
}

std::optional<access_claims> verify_access_token(std::string_view token, std::string_view key,
                                                 std::chrono::system_clock::time_point now) {
  auto dot1 = token.find('.');
  if (dot1 == std::string_view::npos) return std::nullopt;
  auto dot2 = token.find('.', dot1 + 1);
  // Rejects a missing second dot or a third dot, so only tokens with exactly three segments are
  // accepted.
  if (dot2 == std::string_view::npos || token.find('.', dot2 + 1) != std::string_view::npos)
    return std::nullopt;
  auto header_text = base64url_decode(token.substr(0, dot1));
  auto payload_text = base64url_decode(token.substr(dot1 + 1, dot2 - dot1 - 1));
  auto sig_text = base64url_decode(token.substr(dot2 + 1));
  if (!header_text || !payload_text || !sig_text) return std::nullopt;
  auto header = json::parse(*header_text, nullptr, false);
  if (!header.is_object() || !header.contains("alg") || header["alg"] != "HS256") return std::nullopt;
  // The signature is checked over the token's own encoded text before the second dot, not over
  // re-encoded JSON. This way it matches exactly the bytes that were signed.
  auto expected = hmac("SHA256", key, token.substr(0, dot2));
  if (!constant_time_equal({reinterpret_cast<const char*>(expected.data()), expected.size()}, *sig_text))
    return std::nullopt;
  // The payload is parsed only after the signature has matched.
  auto payload = json::parse(*payload_text, nullptr, false);
  if (!payload.is_object()) return std::nullopt;
  auto text = [&](const char* k) -> std::optional<std::string> {
    auto it = payload.find(k);
    if (it == payload.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
  };
  auto number = [&](const char* k) -> std::optional<std::int64_t> {
    auto it = payload.find(k);
    if (it == payload.end() || !it->is_number_integer()) return std::nullopt;
    return it->get<std::int64_t>();
  };
  auto sub = text("sub"), role = text("role");
  auto exp = number("exp"), iat = number("iat");
  if (!sub || !role || !exp || !iat) return std::nullopt;
  // Expiry is exclusive: a token whose exp equals the current second is already rejected. email
  // and name default to empty, while iat must be present but is not compared with now.
  if (to_unix(now) >= *exp) return std::nullopt;
  return access_claims{*sub, *role, text("email").value_or(""), text("name").value_or(""), *iat, *exp};
}
}  // namespace vt::demo
