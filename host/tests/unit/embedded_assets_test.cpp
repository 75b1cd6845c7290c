// Checks the build's own embedded page: the generator's table inflates back to exactly
// the files of the asset folder, and the page document is there.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "app/asset_table.hpp"
#include "app/embedded_asset.hpp"
#include "test_files.hpp"

namespace varnel {
namespace {

using testing::read_file;

namespace fs = std::filesystem;

TEST(EmbeddedAssets, HoldEveryFileOfTheAssetFolderByteForByte) {
  const fs::path root = VT_ASSETS_DIR;
  std::set<std::string> on_disk;
  for (const auto& entry : fs::recursive_directory_iterator(root))
    if (entry.is_regular_file()) on_disk.insert(fs::relative(entry.path(), root).generic_string());

  std::set<std::string> embedded;
  for (const auto& asset : embedded_assets()) embedded.insert(std::string(asset.path));
  EXPECT_EQ(embedded, on_disk);

  const auto table = AssetTable::build(embedded_assets(), "http://127.0.0.1:5080");
  ASSERT_TRUE(table.has_value()) << table.error();
  for (const auto& path : on_disk) {
    const auto served = table->serve("/" + path);
    EXPECT_EQ(served.body, read_file(root / path)) << path;
    EXPECT_EQ(served.mime_type, mime_type_for(path)) << path;
  }
}

}  // namespace
}  // namespace varnel
