/*
 * Turns one parsed request into a dispatch_result without touching a socket. A CORS preflight is
 * answered by the policy directly. Any other request has its target split, may get a delay or
 * fault from the optional test-control hook, and then goes to routed_answer, which picks a route,
 * a 405 or 404, or the UI files. Every branch, a caught exception included, then runs the same
 * finishing steps: CORS headers, HTTP version, keep-alive, and an empty body for HEAD.
 */
#include "http/json_response.hpp"
#include "http/url.hpp"
#include "server/server_context.hpp"
#include "server/static_files.hpp"

#include <exception>

namespace vt::demo {
namespace {

// An unmatched path under these prefixes gets a JSON 404 instead of falling through to the UI; the
// bare "/api" and "/__test" are matched exactly because they lack the trailing slash.
bool is_service_path(std::string_view path) {
  for (std::string_view prefix : {"/api/", "/hubs/", "/__test/", "/sso/"})
    if (path.starts_with(prefix)) return true;
  return path == "/api" || path == "/__test";
}

// Joins the verbs for the Allow header, so GET and POST become "GET, POST"; an empty list gives an
// empty string.
std::string allow_header(const std::vector<http::verb>& verbs) {
  std::string out;
  for (auto v : verbs) {
    if (!out.empty()) out += ", ";
    out += std::string{http::to_string(v)};
  }
  return out;
}

// With no match there are three outcomes: a known path with the wrong verb gets 405 plus Allow, a
// service path gets 404, and anything else goes to the UI folder when one is set.
response routed_answer(const server_context& ctx, const request& req, std::string_view path,
                       std::string_view query, const std::string& remote,
                       std::chrono::system_clock::time_point now) {
  auto m = ctx.routes.match(req.method(), path);
  if (!m.found) {
    if (m.path_known) {
      auto res = error_response(http::status::method_not_allowed, "Method not allowed.");
      res.set(http::field::allow, allow_header(m.allowed));
      return res;
    }
    if (is_service_path(path)) return error_response(http::status::not_found, "Not found.", "not_found");
    if (!ctx.ui_dir.empty()) return serve_ui(ctx.ui_dir, req, path);
    return error_response(http::status::not_found, "Not found.", "not_found");
  }
  auto origin = origin_of(req);
  // The origin is passed on only when the CORS policy admits it, so handlers see an empty string
  // for a foreign or absent origin.
  route_request rr{req,
                   std::string{path},
                   std::move(m.params),
                   parse_query(query),
                   remote,
                   ctx.cors.admits(origin) ? std::string{origin} : std::string{},
                   now};
  return m.found->handler(rr);
}
}  // namespace

dispatch_result dispatch(const server_context& ctx, const request& req, const std::string& remote,
                         std::chrono::system_clock::time_point now) {
  dispatch_result out;
  try {
    // Preflights skip routing and fault injection.
    if (cors_policy::is_preflight(req)) {
      out.res = ctx.cors.preflight(req);
    } else {
      auto [path, query] = split_request_target(std::string_view{req.target().data(), req.target().size()});
      // A target whose path is empty or does not start with '/' is refused with 400 before any
      // route or fault is looked at.
      if (path.empty() || path.front() != '/') {
        out.res = error_response(http::status::bad_request, "Malformed request target.");
      } else {
        std::optional<injected_fault> fault;
        // Calls to /__test/ paths never get an injected delay or fault, so the test controls stay
        // reachable.
        if (ctx.test_control && !path.starts_with("/__test/")) {
          auto decision = ctx.test_control->on_call(std::string{path});
          out.delay = decision.delay;
          fault = decision.fault;
        }
        // A fault that does not truncate replaces the route entirely: with a body, that body is
        // sent verbatim as JSON under the fault status; without one, a standard error body with
        // code "injected" is sent.
        if (fault && !fault->truncate) {
          out.res = fault->body ? response{static_cast<http::status>(fault->status), 11}
                                : error_response(static_cast<http::status>(fault->status),
                                                 "Injected failure.", "injected");
          if (fault->body) {
            out.res.set(http::field::content_type, "application/json; charset=utf-8");
            out.res.body() = *fault->body;
            out.res.prepare_payload();
          }
        } else {
          out.res = routed_answer(ctx, req, path, query, remote, now);
          if (fault && fault->truncate) {
            // Announce the whole length, send half: the client sees a cut-off body.
            auto full = out.res.body().size();
            out.res.body().resize(full / 2);
            // Example: a 1000-byte body sends 500 bytes and announces 1000. An empty body
            // announces 16, so the client still waits for bytes that never come.
            out.res.content_length(full + (full == 0 ? 16 : 0));
            out.close_after = true;
          }
        }
      }
    }
  } catch (const std::exception&) {
    // Any std::exception from routing or a handler becomes a 500 here, and the finishing steps
    // below still run.
    out.res = error_response(http::status::internal_server_error, "The service failed to answer.");
  }
  ctx.cors.decorate(req, out.res);
  // Only a 1.0 request gets a 1.0 answer; every other version is answered as 1.1.
  out.res.version(req.version() == 10 ? 10 : 11);
  if (out.close_after)
    out.res.keep_alive(false);
  else
    out.res.keep_alive(req.keep_alive());
  // For HEAD the length is read before the body is cleared, so Content-Length matches what GET
  // would send.
  if (req.method() == http::verb::head) {
    auto len = out.res.body().size();
    out.res.body().clear();
    out.res.content_length(len);
  }
  return out;
}
}  // namespace vt::demo
