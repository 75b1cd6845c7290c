/*
 * Matches request methods and paths against registered route patterns. add splits each pattern
 * into segments once. match splits the incoming path the same way and compares segment by segment,
 * where a "{name}" segment captures a URL-decoded parameter. match also reports every method
 * registered for the path, so the caller can tell an unknown path from a wrong method.
 */
#include "http/router.hpp"

#include "http/url.hpp"

#include <stdexcept>

namespace vt::demo {

std::string route_request::param(const std::string& name) const {
  auto it = params.find(name);
  // A missing parameter gives an empty string, not an error.
  return it == params.end() ? std::string{} : it->second;
}

std::optional<std::string> route_request::query_value(const std::string& name) const {
  auto it = query.find(name);
  if (it == query.end()) return std::nullopt;
  return it->second;
}

std::string_view route_request::header(http::field f) const {
  auto it = req.find(f);
  return it == req.end() ? std::string_view{} : std::string_view{it->value().data(), it->value().size()};
}

std::string_view route_request::header(std::string_view name) const {
  auto it = req.find(beast::string_view{name.data(), name.size()});
  return it == req.end() ? std::string_view{} : std::string_view{it->value().data(), it->value().size()};
}

std::vector<std::string_view> split_path(std::string_view path) {
  std::vector<std::string_view> out;
  std::size_t pos = 0;
  while (pos <= path.size()) {
    auto slash = path.find('/', pos);
    auto seg = path.substr(pos, slash == std::string_view::npos ? std::string_view::npos : slash - pos);
    // Empty segments are dropped, so "/api/vms/" and "/api/vms" split into the same two segments.
    if (!seg.empty()) out.push_back(seg);
    if (slash == std::string_view::npos) break;
    pos = slash + 1;
  }
  return out;
}

void router::add(route_table table) {
  for (auto& r : table) {
    // A second route with the same method and pattern throws at registration; the same pattern
    // under another method is allowed.
    for (const auto& existing : m_routes)
      if (existing.r.method == r.method && existing.r.pattern == r.pattern)
        throw std::logic_error("route registered twice: " + r.pattern);
    compiled c;
    for (auto seg : split_path(r.pattern)) c.segments.emplace_back(seg);
    c.r = std::move(r);
    m_routes.push_back(std::move(c));
  }
}

router::match_result router::match(http::verb method, std::string_view path) const {
  match_result out;
  auto segments = split_path(path);
  // A trailing slash or doubled slash is not a different route, but a path with
  // an empty middle segment ("/api//vms") is not one of ours either.
  if (path.find("//") != std::string_view::npos) return out;
  for (const auto& c : m_routes) {
    // For example, "/api/vms/abc" and the pattern "/api/vms/{id}" both have three segments, and id
    // captures "abc".
    if (c.segments.size() != segments.size()) continue;
    std::map<std::string, std::string> params;
    bool ok = true;
    for (std::size_t i = 0; i < segments.size() && ok; ++i) {
      const auto& pat = c.segments[i];
      if (pat.size() >= 2 && pat.front() == '{' && pat.back() == '}') {
        auto decoded = url_decode(segments[i], false);
        // A parameter that decodes to nothing, or to text containing '/', fails this route, so an
        // encoded slash cannot stand for two segments.
        if (!decoded || decoded->empty() || decoded->find('/') != std::string::npos)
          ok = false;
        else
          params[pat.substr(1, pat.size() - 2)] = std::move(*decoded);
      } else if (pat != segments[i]) {
        ok = false;
      }
    }
    if (!ok) continue;
    out.path_known = true;
    // allowed collects the methods of all routes whose pattern fits, even after one route has been
    // chosen.
    out.allowed.push_back(c.r.method);
    // HEAD is answered by a GET route.
    if (!out.found &&
        (c.r.method == method || (method == http::verb::head && c.r.method == http::verb::get))) {
      out.found = &c.r;
      out.params = std::move(params);
    }
  }
  return out;
}
}  // namespace vt::demo
