#pragma once
// One page asset as the executable carries it: deflated (zlib) bytes.
#include <cstddef>
#include <span>
#include <string_view>

namespace varnel {

struct EmbeddedAsset {
  std::string_view path;  // relative to the page root, "/"-separated, e.g. "index.html"
  const unsigned char* data;
  std::size_t packed_size;
  std::size_t size;  // inflated
};

// Defined by the generated source of the varnel_host_assets library.
std::span<const EmbeddedAsset> embedded_assets();

}  // namespace varnel
