#pragma once
// Common transport aliases: routes see only these, never sockets.
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

namespace vt::demo {
namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;

using request = http::request<http::string_body>;
using response = http::response<http::string_body>;
}  // namespace vt::demo
