#pragma once
// The page's own origin: serves embedded assets by path, answering unknown paths with the
// page document, and attaching the content-security policy to the page document.
#include <map>
#include <span>
#include <string>
#include <string_view>

#include "app/embedded_asset.hpp"
#include "platform/platform.hpp"
#include "product/product.hpp"

namespace varnel {

inline constexpr std::string_view k_page_document = "index.html";

// The policy for a page that talks to the service at `api_origin` (scheme://host[:port]).
std::string content_security_policy(std::string_view api_origin);

// MIME type by file extension (case-insensitive); unknown → application/octet-stream.
std::string mime_type_for(std::string_view path);

class AssetTable {
public:
  // Inflates every asset; fails when one is corrupt or the page document is missing.
  static Result<AssetTable> build(std::span<const EmbeddedAsset> assets, std::string_view api_origin);

  // `path` as the window requests it ("/", "/index.html", "/employee?view=x", ...).
  [[nodiscard]] platform::PageAsset serve(std::string_view path) const;
  [[nodiscard]] bool contains(std::string_view relative_path) const;
  [[nodiscard]] std::size_t size() const { return m_files.size(); }

private:
  std::map<std::string, std::string, std::less<>> m_files;
  std::string m_policy;
};

}  // namespace varnel
