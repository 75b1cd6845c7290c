/*
 * Reads request cookies, compares page origins with the service host and writes Set-Cookie lines.
 * parse_origin and host_without_port lower-case what they return, so is_cross_site compares host
 * names regardless of case.
 */
#include "http/cookies.hpp"

namespace vt::demo {
namespace {
std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}
std::string lower(std::string_view s) {
  std::string out{s};
  for (auto& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}
}  // namespace

std::optional<std::string> cookie_value(const request& req, std::string_view name) {
  // Every Cookie header is scanned, and the first pair whose trimmed name equals name exactly
  // wins. Pairs without '=' are skipped.
  for (const auto& field : req) {
    if (field.name() != http::field::cookie) continue;
    std::string_view rest{field.value().data(), field.value().size()};
    while (!rest.empty()) {
      auto semi = rest.find(';');
      auto pair = trim(rest.substr(0, semi));
      rest = semi == std::string_view::npos ? std::string_view{} : rest.substr(semi + 1);
      auto eq = pair.find('=');
      if (eq == std::string_view::npos) continue;
      if (trim(pair.substr(0, eq)) == name) return std::string{trim(pair.substr(eq + 1))};
    }
  }
  return std::nullopt;
}

std::string host_without_port(std::string_view host) {
  if (host.starts_with('[')) {
    auto close = host.find(']');
    // A bracketed IPv6 literal keeps its brackets and loses the port: "[::1]:5080" gives "[::1]",
    // and "LocalHost:5080" gives "localhost".
    return lower(close == std::string_view::npos ? host : host.substr(0, close + 1));
  }
  return lower(host.substr(0, host.find(':')));
}

std::optional<origin_parts> parse_origin(std::string_view url) {
  auto sep = url.find("://");
  if (sep == std::string_view::npos || sep == 0) return std::nullopt;
  origin_parts p;
  p.scheme = lower(url.substr(0, sep));
  for (char c : p.scheme)
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'))
      return std::nullopt;
  auto rest = url.substr(sep + 3);
  // The authority ends at the first '/', '?' or '#'. The origin keeps the port, while host does
  // not.
  auto end = rest.find_first_of("/?#");
  auto authority = rest.substr(0, end);
  // Userinfo ("a@b") in a redirect target is a classic way to disguise the real host.
  if (authority.empty() || authority.find('@') != std::string_view::npos ||
      authority.find('\\') != std::string_view::npos)
    return std::nullopt;
  p.host = host_without_port(authority);
  p.origin = p.scheme + "://" + lower(authority);
  return p;
}

bool is_cross_site(std::string_view page_origin, std::string_view service_host) {
  if (page_origin.empty()) return false;  // no Origin: a same-origin navigation or a non-browser client
  auto p = parse_origin(page_origin);
  if (!p) return true;
  if (p->scheme != "http" && p->scheme != "https") return true;
  return p->host != host_without_port(service_host);
}

std::string set_cookie_header(const cookie_spec& c) {
  std::string out = c.name + "=" + c.value + "; Path=" + c.path +
                    "; Max-Age=" + std::to_string(c.max_age.count()) + "; HttpOnly";
  out += c.cross_site ? "; SameSite=None" : "; SameSite=Lax";
  return out;
}
}  // namespace vt::demo
