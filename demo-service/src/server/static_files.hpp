#pragma once
#include "http/http_types.hpp"

#include <filesystem>
#include <string_view>

namespace vt::demo {
std::string_view mime_type(std::string_view path);
// Serves a file of the UI folder; unknown paths answer index.html so the
// console's own addresses ("/employee", "/?view=stream") load the page.
response serve_ui(const std::filesystem::path& root, const request& req, std::string_view path);
}  // namespace vt::demo
