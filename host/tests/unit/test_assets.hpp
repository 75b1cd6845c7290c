#pragma once
// Embedded assets built in the test, deflated the way the build tool does it.
#include <zlib.h>

#include <string>
#include <utility>
#include <vector>

#include "app/embedded_asset.hpp"

namespace varnel::testing {

class TestAssets {
public:
  TestAssets(std::initializer_list<std::pair<std::string, std::string>> files) {
    for (const auto& [path, content] : files) add(path, content);
  }
  void add(const std::string& path, const std::string& content) {
    uLongf size = compressBound(static_cast<uLong>(content.size()));
    std::string packed(size, '\0');
    compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(content.data()),
              static_cast<uLong>(content.size()), Z_BEST_COMPRESSION);
    packed.resize(size);
    m_storage.push_back({path, std::move(packed)});
    rebuild(content.size());
  }
  // Flips the last packed byte of the asset at `index` (a corrupt build).
  void corrupt(std::size_t index) {
    m_storage[index].second.back() ^= 0x5A;
    m_assets[index].data = reinterpret_cast<const unsigned char*>(m_storage[index].second.data());
  }
  [[nodiscard]] std::span<const EmbeddedAsset> span() const { return m_assets; }

private:
  void rebuild(std::size_t last_size) {
    m_sizes.push_back(last_size);
    m_assets.clear();
    for (std::size_t i = 0; i < m_storage.size(); ++i)
      m_assets.push_back({m_storage[i].first,
                          reinterpret_cast<const unsigned char*>(m_storage[i].second.data()),
                          m_storage[i].second.size(), m_sizes[i]});
  }
  std::vector<std::pair<std::string, std::string>> m_storage;  // path, packed bytes
  std::vector<std::size_t> m_sizes;
  std::vector<EmbeddedAsset> m_assets;
};

}  // namespace varnel::testing
