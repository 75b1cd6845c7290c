#pragma once
#include "http/http_types.hpp"

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vt::demo {

// What a route sees of one call: no sockets, so handlers are testable as plain functions.
struct route_request {
  const request& req;
  std::string path;                           // decoded-free path, without the query
  std::map<std::string, std::string> params;  // from {name} segments, percent-decoded
  std::map<std::string, std::string> query;   // first occurrence wins
  std::string remote_address;                 // peer IP, the rate limiter's key
  std::string origin;                         // the admitted Origin header, empty otherwise
  std::chrono::system_clock::time_point now;

  std::string param(const std::string& name) const;
  std::optional<std::string> query_value(const std::string& name) const;
  std::string_view header(http::field f) const;
  std::string_view header(std::string_view name) const;
};

using route_handler = std::function<response(const route_request&)>;

struct route {
  http::verb method;
  std::string pattern;  // "/api/vms/{id}"; a {name} segment matches one non-empty segment
  route_handler handler;
};
using route_table = std::vector<route>;

class router {
public:
  // Adds a family's table. A method+pattern registered twice is a programming error: throws.
  void add(route_table table);

  struct match_result {
    const route* found = nullptr;
    std::map<std::string, std::string> params;
    bool path_known = false;          // some route has this path (with another method)
    std::vector<http::verb> allowed;  // methods of the routes with this path
  };
  match_result match(http::verb method, std::string_view path) const;

  std::size_t size() const { return m_routes.size(); }

private:
  struct compiled {
    route r;
    std::vector<std::string> segments;
  };
  std::vector<compiled> m_routes;
};

std::vector<std::string_view> split_path(std::string_view path);
}  // namespace vt::demo
