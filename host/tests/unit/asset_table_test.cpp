#include <gtest/gtest.h>

#include "app/asset_table.hpp"
#include "test_assets.hpp"

namespace varnel {
namespace {

using testing::TestAssets;

const std::string k_page = "<!doctype html><title>VarnelTeam</title>";

TEST(ContentSecurityPolicy, ForAPlainHttpServiceAllowsItsWebSocket) {
  EXPECT_EQ(content_security_policy("http://127.0.0.1:5080"),
            "default-src 'self' varnelteam://localhost; "
            "script-src 'self' varnelteam://localhost; "
            "style-src 'self' varnelteam://localhost 'unsafe-inline' https://fonts.googleapis.com; "
            "img-src 'self' varnelteam://localhost data: blob: http://127.0.0.1:5080; "
            "media-src 'self' varnelteam://localhost blob:; "
            "font-src 'self' varnelteam://localhost data: https://fonts.gstatic.com; "
            "connect-src 'self' varnelteam://localhost vt-ipc://localhost http://127.0.0.1:5080 "
            "ws://127.0.0.1:5080");
}

TEST(ContentSecurityPolicy, ForAnHttpsServiceAllowsSecureWebSocketOnly) {
  const std::string policy = content_security_policy("https://monitor.example.com/");
  EXPECT_NE(
      policy.find("connect-src 'self' varnelteam://localhost vt-ipc://localhost https://monitor.example.com "
                  "wss://monitor.example.com"),
      std::string::npos)
      << policy;
  EXPECT_EQ(policy.find("ws://"), std::string::npos);
  EXPECT_NE(policy.find("img-src 'self' varnelteam://localhost data: blob: https://monitor.example.com;"),
            std::string::npos);
}

struct MimeCase {
  std::string path;
  std::string type;
};

class MimeTypes : public ::testing::TestWithParam<MimeCase> {};

TEST_P(MimeTypes, FollowTheExtension) { EXPECT_EQ(mime_type_for(GetParam().path), GetParam().type); }

INSTANTIATE_TEST_SUITE_P(
    Extensions, MimeTypes,
    ::testing::Values(MimeCase{"index.html", "text/html"}, MimeCase{"assets/app-1a2b.js", "text/javascript"},
                      MimeCase{"assets/APP.CSS", "text/css"}, MimeCase{"icon.svg", "image/svg+xml"},
                      MimeCase{"img/logo.png", "image/png"}, MimeCase{"fonts/inter.woff2", "font/woff2"},
                      MimeCase{"data/x.json", "application/json"},
                      MimeCase{"LICENSE", "application/octet-stream"},
                      MimeCase{"dir.v2/file", "application/octet-stream"},
                      MimeCase{"archive.xyz", "application/octet-stream"}));

class AssetServing : public ::testing::Test {
protected:
  TestAssets files{{"index.html", k_page},
                   {"assets/app.js", "console.log('hi')"},
                   {"assets/app.css", "body{}"},
                   {"empty.txt", ""}};
  AssetTable table = AssetTable::build(files.span(), "http://127.0.0.1:5080").value();
};

struct ServeCase {
  std::string request_path;
  std::string body;
  std::string type;
  bool has_policy;
};

class AssetPaths : public AssetServing, public ::testing::WithParamInterface<ServeCase> {};

TEST_P(AssetPaths, ServeTheAssetOrThePageDocument) {
  const auto& c = GetParam();
  const auto asset = table.serve(c.request_path);
  EXPECT_EQ(asset.body, c.body);
  EXPECT_EQ(asset.mime_type, c.type);
  EXPECT_EQ(asset.headers.contains("Content-Security-Policy"), c.has_policy);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, AssetPaths,
    ::testing::Values(ServeCase{"/index.html", k_page, "text/html", true},
                      ServeCase{"/", k_page, "text/html", true}, ServeCase{"", k_page, "text/html", true},
                      ServeCase{"/employee", k_page, "text/html", true},
                      ServeCase{"/employee?view=employee&reset=x", k_page, "text/html", true},
                      ServeCase{"/?view=stream&vm=1", k_page, "text/html", true},
                      ServeCase{"/assets/missing.js", k_page, "text/html", true},
                      ServeCase{"/assets/app.js", "console.log('hi')", "text/javascript", false},
                      ServeCase{"/assets/app.js?v=2", "console.log('hi')", "text/javascript", false},
                      ServeCase{"/assets/app.css", "body{}", "text/css", false},
                      ServeCase{"/empty.txt", "", "text/plain", false},
                      ServeCase{"/../index.html", k_page, "text/html", true}));

TEST_F(AssetServing, ThePolicyHeaderIsTheBuiltPolicy) {
  EXPECT_EQ(table.serve("/").headers.at("Content-Security-Policy"),
            content_security_policy("http://127.0.0.1:5080"));
}

TEST(AssetTableBuild, FailsWithoutThePageDocument) {
  TestAssets files{{"assets/app.js", "x"}};
  const auto table = AssetTable::build(files.span(), "http://x");
  ASSERT_FALSE(table.has_value());
  EXPECT_EQ(table.error(), "the embedded page document index.html is missing");
}

TEST(AssetTableBuild, FailsOnACorruptAsset) {
  TestAssets files{{"index.html", std::string(5000, 'a') + "tail"}, {"b.js", "x"}};
  files.corrupt(0);
  const auto table = AssetTable::build(files.span(), "http://x");
  ASSERT_FALSE(table.has_value());
  EXPECT_EQ(table.error(), "embedded asset index.html is corrupt");
}

}  // namespace
}  // namespace varnel
