#pragma once
// A service with the media family on the whole dispatch path (no sockets), signed in
// as each kind of administrator, with readers of the archiver's pending lists.
#include "../unit/service_fixture.hpp"
#include "media/media_service.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace vt::demo::media::testing {
using vt::demo::testing::service_fixture;
using json = nlohmann::json;

// One library for the whole suite: its pictures are encoded once.
inline std::shared_ptr<media_library> shared_library() {
  static auto library = std::make_shared<media_library>();
  return library;
}

struct media_fixture : service_fixture {
  std::shared_ptr<media_service> media;
  std::string super_token, admin_token, monitor_token;

  media_fixture() : service_fixture(16) {
    media = start_media(*state, shared_library());
    add_family(ctx, media_routes(media), true);
    super_token = sign_in("super@example.test", "super-pw");
    admin_token = sign_in("admin@example.test", "admin-pw");
    monitor_token = sign_in("monitor@example.test", "monitor-pw");
  }

  response post(std::string target, const json& body, const std::string& token = {}) {
    std::vector<std::pair<std::string, std::string>> h;
    if (!token.empty()) h.emplace_back("Authorization", "Bearer " + token);
    return call(http::verb::post, std::move(target), body.dump(), h).res;
  }
  response del(std::string target, const std::string& token) {
    return call(http::verb::delete_, std::move(target), {}, {{"Authorization", "Bearer " + token}}).res;
  }
  response post_raw(std::string target, std::string body, const std::string& token) {
    return call(http::verb::post, std::move(target), std::move(body), {{"Authorization", "Bearer " + token}})
        .res;
  }

  // Every pending item of a kind, through the cursor.
  std::vector<json> list_all(const std::string& kind, int limit = 100) {
    std::vector<json> out;
    std::string cursor;
    for (int guard = 0; guard < 1000; ++guard) {
      auto target = "/api/media-archive/pending?kind=" + kind + "&limit=" + std::to_string(limit);
      if (!cursor.empty()) target += "&cursor=" + cursor;
      auto res = get(target, super_token);
      EXPECT_EQ(res.result_int(), 200) << res.body();
      auto b = body(res);
      for (auto& it : b["items"]) out.push_back(it);
      if (!b["nextCursor"].is_string() || b["nextCursor"].get<std::string>().empty()) break;
      cursor = b["nextCursor"].get<std::string>();
    }
    return out;
  }

  json receipt(const json& item) {
    return {{"kind", item["kind"]}, {"key", item["key"]}, {"sizeBytes", item["sizeBytes"]}};
  }
};

}  // namespace vt::demo::media::testing
