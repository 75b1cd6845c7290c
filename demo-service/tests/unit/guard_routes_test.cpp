// Website filters, approved GitHub accounts and org tokens: versions and stale saves,
// the service's own checks, write-only tokens, and who may change what.
#include "service_fixture.hpp"
#include "state/guard_store.hpp"

namespace vt::demo::testing {
namespace {
using nlohmann::json;

struct guard_fixture : service_fixture {
  std::string super_token, admin_token, monitor_token;
  guard_fixture() {
    super_token = sign_in("super@example.test", "super-pw");
    admin_token = sign_in("admin@example.test", "admin-pw");
    monitor_token = sign_in("monitor@example.test", "monitor-pw");
  }
  response send(http::verb method, const std::string& target, const std::string& token,
                std::string body = {}) {
    std::vector<std::pair<std::string, std::string>> h{{"Authorization", "Bearer " + token}};
    return call(method, target, std::move(body), h).res;
  }
  std::string vm(std::size_t i) const { return state->fleet.at(i)->id; }
  static json filter_body(std::vector<std::string> blocked) {
    return {{"blockedDomains", blocked},
            {"allowedDomains", json::array()},
            {"approvedGitHubOrganizations", json::array()},
            {"enforcementMode", "Enforce"},
            {"blockedApplications", json::array()},
            {"lockdownBlockedApplications", json::array()},
            {"lockdownAllowedApplications", json::array()},
            {"lockdownDisableFirmwareBoot", true}};
  }
};

TEST(GuardLogins, NormaliseAndCheck) {
  struct row {
    std::string typed, login;
    bool valid;
  };
  const row rows[] = {
      {"@Dev-Lead/", "dev-lead", true},
      {" https://github.com/Octo//", "octo", true},
      {"github.com/a1", "a1", true},
      {"dev--lead", "dev--lead", false},
      {"-devlead", "-devlead", false},
      {std::string(40, 'a'), std::string(40, 'a'), false},
      {std::string(39, 'a'), std::string(39, 'a'), true},
      {"me@example.com", "me@example.com", false},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(normalise_login(r.typed), r.login) << r.typed;
    EXPECT_EQ(valid_login(normalise_login(r.typed)), r.valid) << r.typed;
  }
}

TEST(GuardRoutes, MachineFilterSavesWithVersionAndRefusesAStaleOne) {
  guard_fixture f;
  const auto path = "/api/web-filter-policies/vm/" + f.vm(0);
  auto loaded = f.body(f.get(path, f.super_token));
  auto b = guard_fixture::filter_body({"example.com"});
  b["version"] = loaded["version"];
  auto first = f.send(http::verb::put, path, f.super_token, b.dump());
  ASSERT_EQ(first.result_int(), 200) << first.body();
  EXPECT_EQ(f.body(first)["version"], loaded["version"].get<int>() + 1);
  auto again = f.send(http::verb::put, path, f.super_token, b.dump());
  EXPECT_EQ(again.result_int(), 409);
  EXPECT_EQ(f.body(f.get(path, f.super_token))["blockedDomains"], json::array({"example.com"}));
}

TEST(GuardRoutes, DomainsAreCheckedByTheServiceToo) {
  guard_fixture f;
  struct row {
    std::string entry;
    int status;
  };
  const row rows[] = {{"https://Example.com:8080/x", 200},
                      {"*", 200},
                      {"two words.com", 400},
                      {"localhost", 400},
                      {"*.example.com", 400},
                      {"example.com-", 400}};
  for (const auto& r : rows) {
    auto res = f.send(http::verb::put, "/api/web-filter-policies/global", f.super_token,
                      guard_fixture::filter_body({r.entry}).dump());
    EXPECT_EQ(res.result_int(), r.status) << r.entry << ": " << res.body();
  }
}

TEST(GuardRoutes, AccountsAreNormalisedWithWarnings) {
  guard_fixture f;
  const auto path = "/api/web-filter-policies/vm/" + f.vm(2) + "/github-accounts";
  auto loaded = f.body(f.get(path, f.super_token));
  json b = {{"logins", {"@Dev-Lead/", "dev-lead", "dev--x"}}, {"version", loaded["version"]}};
  auto res = f.send(http::verb::put, path, f.super_token, b.dump());
  ASSERT_EQ(res.result_int(), 200) << res.body();
  auto answer = f.body(res);
  EXPECT_EQ(answer["accounts"]["logins"], json::array({"dev-lead"}));
  EXPECT_EQ(answer["warnings"].size(), 3u);
  EXPECT_EQ(f.send(http::verb::put, path, f.super_token, b.dump()).result_int(), 409);
}

TEST(GuardRoutes, TokensAreWriteOnlyAndStoredHashed) {
  guard_fixture f;
  const std::string secret = "github_pat_11ABCDEFG0123456789_secretvalue";
  for (std::string base :
       {std::string("/api/web-filter-policies/global"), "/api/web-filter-policies/vm/" + f.vm(1)}) {
    auto set =
        f.send(http::verb::put, base + "/github-org-token", f.super_token, json{{"token", secret}}.dump());
    ASSERT_EQ(set.result_int(), 200) << base << set.body();
    EXPECT_EQ(set.body().find(secret), std::string::npos);
    EXPECT_TRUE(f.body(set)["gitHubOrgTokenConfigured"].get<bool>());
    auto read = f.get(base, f.super_token);
    EXPECT_EQ(read.body().find(secret), std::string::npos);
    EXPECT_TRUE(f.body(read)["gitHubOrgTokenConfigured"].get<bool>());
    auto clear = f.send(http::verb::delete_, base + "/github-org-token", f.super_token);
    EXPECT_FALSE(f.body(clear)["gitHubOrgTokenConfigured"].get<bool>()) << base;
  }
  auto audit = f.get("/api/audit-events?pageSize=200", f.super_token);
  EXPECT_NE(audit.body().find("GitHubOrgTokenSet"), std::string::npos);
  EXPECT_EQ(audit.body().find(secret), std::string::npos);
}

TEST(GuardRoutes, WhoMayChangeWhat) {
  guard_fixture f;
  struct row {
    std::string who;
    http::verb method;
    std::string path;
    std::string body;
    int status;
  };
  const auto machine = "/api/web-filter-policies/vm/" + f.vm(3);
  const std::string token_body = json{{"token", "github_pat_x"}}.dump();
  const row rows[] = {
      {"admin", http::verb::put, "/api/web-filter-policies/global/github-org-token", token_body, 403},
      {"super", http::verb::put, "/api/web-filter-policies/global/github-org-token", token_body, 200},
      {"monitor", http::verb::put, machine + "/github-org-token", token_body, 403},
      {"monitor", http::verb::get, "/api/guard-status", "", 200},
  };
  for (const auto& r : rows) {
    const auto& token = r.who == "super" ? f.super_token : r.who == "admin" ? f.admin_token : f.monitor_token;
    EXPECT_EQ(f.send(r.method, r.path, token, r.body).result_int(), r.status) << r.who << " " << r.path;
  }
}

TEST(GuardRoutes, StatusOfAMachineThatNeverReportedIs404) {
  guard_fixture f;
  auto all = f.body(f.get("/api/guard-status", f.super_token));
  ASSERT_FALSE(all.empty());
  EXPECT_EQ(f.get("/api/guard-status/" + f.vm(4), f.super_token).result_int(), 404);
  EXPECT_EQ(f.get("/api/guard-status/" + f.vm(0), f.super_token).result_int(), 200);
}
}  // namespace
}  // namespace vt::demo::testing
