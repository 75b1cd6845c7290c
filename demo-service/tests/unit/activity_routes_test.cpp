// Activity samples, the summary made from them, the categorisation rules that
// colour both, and end-of-day reports, through the whole dispatch path.
#include "service_fixture.hpp"
#include "state/activity_catalogue.hpp"
#include "state/activity_day.hpp"
#include "state/utc_text.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

namespace vt::demo::testing {
namespace {
using namespace std::chrono;
using json = nlohmann::json;

// Signs in the three seeded roles once per fixture and keeps their bearer tokens. The tests use
// super for reads, admin for the rule changes it may make, and monitor where a refusal is
// expected.
struct activity_fixture : service_fixture {
  std::string super, admin, monitor;
  activity_fixture() {
    super = sign_in("super@example.test", "super-pw");
    admin = sign_in("admin@example.test", "admin-pw");
    monitor = sign_in("monitor@example.test", "monitor-pw");
  }
  // Id of the seeded machine at position i in fleet order; the tests use positions 0 to 2.
  std::string vm(std::size_t i) const { return state->fleet.at(i)->id; }
  // A null body is sent as an empty string rather than the text null, so the delete calls carry no
  // body. The token goes into a Bearer Authorization header.
  response send(http::verb method, const std::string& target, const json& body, const std::string& token) {
    return call(method, target, body.is_null() ? std::string{} : body.dump(),
                {{"Authorization", "Bearer " + token}})
        .res;
  }
  // Always asked as super. A non-200 answer fails the current test, but its body is still parsed
  // and returned.
  json summary(const std::string& query) {
    auto res = get("/api/activity/summary?" + query, super);
    EXPECT_EQ(res.result_int(), 200) << res.body();
    return body(res);
  }
  // Every sample of the query, following the pages.
  std::vector<json> all_samples(const std::string& query) {
    std::vector<json> out;
    for (int page = 1;; ++page) {
      auto res = get("/api/activity?" + query + "&pageSize=200&page=" + std::to_string(page), super);
      EXPECT_EQ(res.result_int(), 200) << res.body();
      auto b = body(res);
      for (const auto& s : b["items"]) out.push_back(s);
      // Stops on an empty page or once the collected count reaches totalCount. With a total of
      // 450, pages of 200, 200 and 50 are read, and the loop ends after the third because 450 is
      // not below 450. A page size of 200 is the largest the route accepts.
      if (b["items"].empty() || out.size() >= b["totalCount"].get<std::size_t>()) break;
    }
    return out;
  }
};

// Seven whole UTC days, from one midnight to the midnight a week later.
const std::string week = "fromUtc=2027-01-04T00:00:00Z&toUtc=2027-01-11T00:00:00Z";
// Starts and ends part way through a day, so samples at both edges must be cut the same way by the
// summary and by the sample list.
const std::string half_week = "fromUtc=2027-01-05T10:17:00Z&toUtc=2027-01-08T13:00:00Z";

// plan_day must depend only on seed, machine and day. Two identical calls must agree sample by
// sample, and changing any one of the seed, the machine id or the day must change the start times.
TEST(ActivitySamples, a_day_plan_is_the_same_for_the_same_machine_and_day_and_reads_like_a_working_day) {
  auto monday = sys_days{year{2027} / January / 4};
  auto first = plan_day(7, "vm-a", "Engineering", monday);
  auto again = plan_day(7, "vm-a", "Engineering", monday);
  ASSERT_EQ(first.samples.size(), again.samples.size());
  for (std::size_t i = 0; i < first.samples.size(); ++i) {
    EXPECT_EQ(first.samples[i].start, again.samples[i].start);
    EXPECT_EQ(first.samples[i].kind, again.samples[i].kind);
    EXPECT_EQ(first.samples[i].seconds, again.samples[i].seconds);
  }
  struct other {
    std::uint64_t seed;
    const char* vm;
    sys_days day;
  };
  for (const auto& o :
       {other{8, "vm-a", monday}, other{7, "vm-b", monday}, other{7, "vm-a", monday + days{1}}}) {
    auto p = plan_day(o.seed, o.vm, "Engineering", o.day);
    bool same = p.samples.size() == first.samples.size();
    for (std::size_t i = 0; same && i < p.samples.size(); ++i)
      same = p.samples[i].start == first.samples[i].start;
    EXPECT_FALSE(same) << o.vm;
  }
  // Over a month of weekdays: samples in order, never overlapping, never inside a break.
  int worked = 0;
  // Of 28 consecutive days from a Monday, weekend days give empty plans and are skipped. At least
  // 16 of the 20 weekdays must hold samples, each with a positive length and a kind inside
  // activity_kinds(), and each day must track under ten hours in all.
  for (int d = 0; d < 28; ++d) {
    auto plan = plan_day(7, "vm-a", "Finance", monday + days{d});
    if (plan.samples.empty()) continue;
    ++worked;
    std::int64_t tracked = 0;
    for (std::size_t i = 0; i < plan.samples.size(); ++i) {
      const auto& s = plan.samples[i];
      EXPECT_GT(s.seconds, 0);
      EXPECT_LT(s.kind, activity_kinds().size());
      if (i > 0) {
        // Each sample must start no earlier than the end of the one before, so samples may touch
        // but not overlap.
        EXPECT_GE(s.start, plan.samples[i - 1].start + plan.samples[i - 1].seconds);
      }
      for (const auto& b : plan.breaks)
        EXPECT_FALSE(s.start < b.start + b.seconds && b.start < s.start + s.seconds);
      tracked += s.seconds;
    }
    EXPECT_LT(tracked, 10 * 3600);
  }
  EXPECT_GE(worked, 16);
}

// A leading www label and a port are dropped, while other subdomains are kept. Any scheme other
// than http or https, and an empty string, give an empty host.
TEST(ActivitySamples, site_hosts_come_only_from_web_addresses) {
  struct row {
    const char* url;
    const char* host;
  };
  for (const auto& r :
       {row{"https://www.youtube.com/watch?v=1", "youtube.com"}, row{"http://intranet:8080/x", "intranet"},
        row{"https://varnel.zendesk.com", "varnel.zendesk.com"}, row{"file:///C:/a.pdf", ""},
        row{"javascript:void(0)", ""}, row{"", ""}})
    EXPECT_EQ(site_host(r.url), r.host) << r.url;
}

// For both ranges, the summary totals must equal sums over the paged samples: the grand total, the
// four category totals, and the total of each application the summary lists. In the half week the
// edge samples are cut, so both endpoints must trim them alike.
TEST(ActivitySummary, the_summary_is_the_sum_of_the_samples_over_whole_and_cut_days) {
  activity_fixture fx;
  for (const auto& range : {week, half_week}) {
    SCOPED_TRACE(range);
    auto s = fx.summary(range + "&vmId=" + fx.vm(0) + "&topApplications=50");
    std::map<std::string, std::int64_t> by_category, by_app;
    std::int64_t total = 0;
    for (const auto& sample : fx.all_samples("vmId=" + fx.vm(0) + "&" + range)) {
      total += sample["durationSeconds"].get<std::int64_t>();
      by_category[sample["category"]] += sample["durationSeconds"].get<std::int64_t>();
      by_app[sample["applicationName"]] += sample["durationSeconds"].get<std::int64_t>();
    }
    ASSERT_GT(total, 0);
    EXPECT_EQ(s["totalSeconds"], total);
    EXPECT_EQ(s["productiveSeconds"], by_category["Productive"]);
    EXPECT_EQ(s["neutralSeconds"], by_category["Neutral"]);
    EXPECT_EQ(s["unproductiveSeconds"], by_category["Unproductive"]);
    EXPECT_EQ(s["unknownSeconds"], by_category["Unknown"]);
    for (const auto& app : s["topApplications"])
      EXPECT_EQ(app["totalSeconds"], by_app[app["applicationName"]]);
  }
}

// The fixture clock caps every answer. Extending the range past now adds nothing, the next whole
// day totals zero, and every sample ends, start plus duration, at or before now.
TEST(ActivitySummary, nothing_is_answered_from_after_now) {
  activity_fixture fx;  // now is 2027-01-15T08:00:00Z
  auto to_now = fx.summary("fromUtc=2027-01-15T00:00:00Z&toUtc=2027-01-15T08:00:00Z");
  auto beyond = fx.summary("fromUtc=2027-01-15T00:00:00Z&toUtc=2027-01-15T23:00:00Z");
  EXPECT_EQ(beyond["totalSeconds"], to_now["totalSeconds"]);
  EXPECT_EQ(fx.summary("fromUtc=2027-01-16T00:00:00Z&toUtc=2027-01-17T00:00:00Z")["totalSeconds"], 0);
  for (const auto& s : fx.all_samples("vmId=" + fx.vm(0)))
    EXPECT_LE(*parse_utc(s["capturedUtc"].get<std::string>()) + seconds{s["durationSeconds"].get<int>()},
              fx.now);
}

// The pattern is sent with surrounding spaces and must come back trimmed. Afterwards the total is
// unchanged, unproductive time grows by more than an hour, and neutral time falls by exactly that
// amount, so all the moved time came from neutral. Every matching sample must carry the new
// category, and deleting the rule must restore the earlier summary exactly, so past samples follow
// the current rules.
TEST(CategoryRules, a_new_rule_recolours_past_activity_in_the_summary_and_the_samples) {
  activity_fixture fx;
  auto before = fx.summary(week);
  auto res = fx.send(http::verb::post, "/api/activity-category-rules",
                     {{"field", "Application"},
                      {"pattern", "  Microsoft Outlook "},
                      {"category", "Unproductive"},
                      {"priority", 0}},
                     fx.admin);
  ASSERT_EQ(res.result_int(), 201) << res.body();
  auto rule = service_fixture::body(res);
  EXPECT_EQ(rule["pattern"], "Microsoft Outlook");
  auto after = fx.summary(week);
  EXPECT_EQ(after["totalSeconds"], before["totalSeconds"]);
  auto moved =
      after["unproductiveSeconds"].get<std::int64_t>() - before["unproductiveSeconds"].get<std::int64_t>();
  EXPECT_GT(moved, 3600);
  EXPECT_EQ(before["neutralSeconds"].get<std::int64_t>() - after["neutralSeconds"].get<std::int64_t>(), moved)
      << "Outlook was neutral under the seeded rules";
  for (const auto& s : fx.all_samples("vmId=" + fx.vm(0) + "&" + week))
    if (s["applicationName"] == "Microsoft Outlook") {
      EXPECT_EQ(s["category"], "Unproductive");
    }

  ASSERT_EQ(fx.send(http::verb::delete_, "/api/activity-category-rules/" + rule["id"].get<std::string>(),
                    nullptr, fx.super)
                .result_int(),
            204);
  EXPECT_EQ(fx.summary(week), before);
}

// The capturedUtc strings share one format, so comparing them as text orders them by time, and
// each must be strictly older than the one before. Page 2 with size 25 starts at index 25 of the
// full list, so pages are one-based, and totalCount ignores paging. The four category filters must
// split the samples with none left out or counted twice.
TEST(ActivitySamples, pages_run_newest_first_and_a_category_filter_splits_the_total) {
  activity_fixture fx;
  auto all = fx.all_samples("vmId=" + fx.vm(1) + "&" + week);
  ASSERT_GT(all.size(), 60u);
  for (std::size_t i = 1; i < all.size(); ++i) EXPECT_GT(all[i - 1]["capturedUtc"], all[i]["capturedUtc"]);
  std::set<std::string> ids;
  for (const auto& s : all) ids.insert(s["id"]);
  EXPECT_EQ(ids.size(), all.size());

  auto page2 = service_fixture::body(
      fx.get("/api/activity?vmId=" + fx.vm(1) + "&" + week + "&page=2&pageSize=25", fx.super));
  ASSERT_EQ(page2["items"].size(), 25u);
  EXPECT_EQ(page2["items"][0], all[25]);
  EXPECT_EQ(page2["totalCount"], all.size());

  std::size_t split = 0;
  for (const char* category : {"Productive", "Neutral", "Unproductive", "Unknown"}) {
    auto only = fx.all_samples("vmId=" + fx.vm(1) + "&" + week + "&category=" + category);
    for (const auto& s : only) EXPECT_EQ(s["category"], category);
    split += only.size();
  }
  EXPECT_EQ(split, all.size());
  // A few reported addresses are not web addresses at all.
  bool other_scheme = false;
  // Searches all of the machine's samples, not only the week, for a url string that does not start
  // with http.
  for (const auto& s : fx.all_samples("vmId=" + fx.vm(1)))
    other_scheme |= s["url"].is_string() && !s["url"].get<std::string>().starts_with("http");
  EXPECT_TRUE(other_scheme);
}

// The rows set the rules. vmId is required and must name a known machine, and category names are
// case-sensitive and limited to the four in use. pageSize runs from 1 to 200 and page starts at 1.
// Times must parse, and a range that ends before it starts is refused. A request without a token
// gets 401.
TEST(ActivitySamples, bad_queries_are_refused) {
  activity_fixture fx;
  struct qcase {
    std::string query;
    int status;
  };
  const std::string vm = "vmId=" + fx.vm(0);
  const std::vector<qcase> cases = {
      {vm, 200},
      {"", 400},
      {"vmId=", 400},
      {"vmId=nope", 404},
      {vm + "&category=Unknown", 200},
      {vm + "&category=productive", 400},
      {vm + "&category=Idle", 400},
      {vm + "&pageSize=0", 400},
      {vm + "&pageSize=200", 200},
      {vm + "&pageSize=201", 400},
      {vm + "&page=0", 400},
      {vm + "&page=-1", 400},
      {vm + "&fromUtc=yesterday", 400},
      {vm + "&fromUtc=2027-01-10T00:00:00Z&toUtc=2027-01-09T00:00:00Z", 400},
      {vm + "&fromUtc=2027-01-09T00:00:00Z&toUtc=2027-01-10T00:00:00Z", 200},
  };
  for (const auto& c : cases) {
    auto res = fx.get("/api/activity?" + c.query, fx.super);
    EXPECT_EQ(res.result_int(), c.status) << c.query << " " << res.body();
  }
  EXPECT_EQ(fx.get("/api/activity?" + vm, "").result_int(), 401);
}

TEST(CategoryRules, only_managers_change_rules_and_bodies_are_checked) {
  activity_fixture fx;
  struct rcase {
    std::string who;
    json body;
    int status;
  };
  const json good = {{"field", "Url"}, {"pattern", "news.example"}, {"category", "Neutral"}, {"priority", 3}};
  // Copies the good body and replaces one member, or removes it when given a discarded value.
  auto with = [&](const char* key, json value) {
    auto b = good;
    if (value.is_discarded())
      b.erase(key);
    else
      b[key] = std::move(value);
    return b;
  };
  // The pattern is trimmed before it is checked. A padded single letter trims to one character and
  // is refused, and one accented letter is refused although it takes two bytes in UTF-8, while two
  // accented letters pass, so the length is counted in characters. Field and category spellings
  // are case-sensitive, Unknown cannot be assigned, and priority must be an integer, negative
  // values allowed.
  const std::vector<rcase> cases = {
      {"super", good, 201},
      {"admin", good, 201},
      {"monitor", good, 403},
      {"admin", with("field", "url"), 400},
      {"admin", with("field", json::value_t::discarded), 400},
      {"admin", with("pattern", " a "), 400},
      {"admin", with("pattern", "é"), 400},
      {"admin", with("pattern", "éé"), 201},
      {"admin", with("pattern", 12), 400},
      {"admin", with("category", "Unknown"), 400},
      {"admin", with("category", "productive"), 400},
      {"admin", with("priority", 1.5), 400},
      {"admin", with("priority", "3"), 400},
      {"admin", with("priority", -4), 201},
      {"admin", with("priority", json::value_t::discarded), 400},
  };
  for (const auto& c : cases) {
    auto token = c.who == "super" ? fx.super : c.who == "admin" ? fx.admin : fx.monitor;
    // Only a created rule adds an audit entry, exactly one; refused bodies and roles leave the
    // audit untouched.
    auto audited = fx.state->audit.size();
    auto res = fx.send(http::verb::post, "/api/activity-category-rules", c.body, token);
    EXPECT_EQ(res.result_int(), c.status) << c.who << " " << c.body.dump() << " " << res.body();
    EXPECT_EQ(fx.state->audit.size(), audited + (c.status == 201 ? 1 : 0)) << c.body.dump();
  }
  // The monitor may list rules. The list runs by ascending priority, so the -4 rule created above
  // comes first.
  auto listed = service_fixture::body(fx.get("/api/activity-category-rules", fx.monitor));
  ASSERT_TRUE(listed.is_array());
  EXPECT_EQ(listed[0]["priority"], -4) << "the lowest priority number first";
  auto id = listed[0]["id"].get<std::string>();
  // Deleting needs a manager role. A second delete of the same id finds nothing and answers 404.
  EXPECT_EQ(
      fx.send(http::verb::delete_, "/api/activity-category-rules/" + id, nullptr, fx.monitor).result_int(),
      403);
  EXPECT_EQ(
      fx.send(http::verb::delete_, "/api/activity-category-rules/" + id, nullptr, fx.admin).result_int(),
      204);
  EXPECT_EQ(
      fx.send(http::verb::delete_, "/api/activity-category-rules/" + id, nullptr, fx.admin).result_int(),
      404);
}

// The day has no report before generation. Generating answers with the stored report, the same
// text a later read returns. Its totals must match that UTC day's samples, and its top
// applications must run from most to fewest seconds with the same sums. Site hosts must be
// non-empty with no colon, the task highlights must equal the set of task labels, and the
// narrative must name the top application.
TEST(DayReports, a_generated_report_sums_up_that_days_samples_and_regenerating_replaces_it) {
  activity_fixture fx;
  const std::string vm = fx.vm(2), day = "2027-01-13";
  const std::string path = "/api/vms/" + vm + "/reports/";
  EXPECT_EQ(fx.get(path + day, fx.super).result_int(), 404);
  auto res = fx.send(http::verb::post, path + "generate", {{"date", day}}, fx.super);
  ASSERT_EQ(res.result_int(), 200) << res.body();
  auto report = service_fixture::body(res);
  EXPECT_EQ(fx.get(path + day, fx.super).body(), res.body());

  auto samples = fx.all_samples("vmId=" + vm + "&fromUtc=2027-01-13T00:00:00Z&toUtc=2027-01-14T00:00:00Z");
  std::int64_t total = 0, productive = 0;
  std::map<std::string, std::int64_t> apps;
  std::set<std::string> tasks;
  for (const auto& s : samples) {
    total += s["durationSeconds"].get<std::int64_t>();
    if (s["category"] == "Productive") productive += s["durationSeconds"].get<std::int64_t>();
    apps[s["applicationName"]] += s["durationSeconds"].get<std::int64_t>();
    if (s["taskLabel"].is_string()) tasks.insert(s["taskLabel"]);
  }
  ASSERT_GT(total, 0);
  EXPECT_EQ(report["model"], "template");
  EXPECT_EQ(report["totalSeconds"], total);
  EXPECT_EQ(report["productiveSeconds"], productive);
  EXPECT_GE(report["breakCount"].get<int>(), 1) << "a long weekday has a lunch break";
  EXPECT_GT(report["breakSeconds"].get<int>(), 0);
  ASSERT_FALSE(report["topApps"].empty());
  for (std::size_t i = 0; i < report["topApps"].size(); ++i) {
    EXPECT_EQ(report["topApps"][i]["seconds"], apps[report["topApps"][i]["name"]]);
    if (i > 0) {
      EXPECT_GE(report["topApps"][i - 1]["seconds"], report["topApps"][i]["seconds"]);
    }
  }
  for (const auto& site : report["topSites"]) {
    auto host = site["host"].get<std::string>();
    EXPECT_EQ(host.find(':'), std::string::npos) << host;
    EXPECT_FALSE(host.empty());
  }
  EXPECT_EQ(std::set<std::string>(report["taskHighlights"].begin(), report["taskHighlights"].end()), tasks);
  auto narrative = report["narrative"].get<std::string>();
  EXPECT_NE(narrative.find(report["topApps"][0]["name"].get<std::string>()), std::string::npos) << narrative;
  // generatedUtc is the fixture clock written with milliseconds.
  EXPECT_EQ(report["generatedUtc"], "2027-01-15T08:00:00.000Z");

  fx.now += minutes{10};  // within the token's lifetime
  // Regenerating after the clock moves replaces the stored report, so a later read shows the new
  // time. The narrative, built from unchanged samples, stays the same.
  auto again = service_fixture::body(fx.send(http::verb::post, path + "generate", {{"date", day}}, fx.super));
  EXPECT_EQ(again["generatedUtc"], "2027-01-15T08:10:00.000Z");
  EXPECT_EQ(service_fixture::body(fx.get(path + day, fx.super))["generatedUtc"], again["generatedUtc"]);
  EXPECT_EQ(again["narrative"], report["narrative"]);
}

// A report date must be a zero-padded year-month-day string naming a real day no later than today
// in UTC. A leap day in a common year, unpadded or reordered forms, a number and null are all
// refused. An impossible month in a read path gets 400, and an unknown machine gets 404 for both
// read and generate.
TEST(DayReports, report_days_are_checked) {
  activity_fixture fx;
  const std::string path = "/api/vms/" + fx.vm(0) + "/reports/";
  struct dcase {
    json date;
    int status;
  };
  const std::vector<dcase> cases = {
      {"2027-01-15", 200},  // today in UTC
      {"2027-01-16", 400},  // tomorrow
      {"2026-02-29", 400}, {"2027-1-15", 400}, {"15/01/2027", 400}, {20270115, 400}, {nullptr, 400},
  };
  for (const auto& c : cases)
    EXPECT_EQ(fx.send(http::verb::post, path + "generate", {{"date", c.date}}, fx.super).result_int(),
              c.status)
        << c.date.dump();
  EXPECT_EQ(fx.get(path + "2027-13-01", fx.super).result_int(), 400);
  EXPECT_EQ(fx.get("/api/vms/nope/reports/2027-01-15", fx.super).result_int(), 404);
  EXPECT_EQ(fx.send(http::verb::post, "/api/vms/nope/reports/generate", {{"date", "2027-01-15"}}, fx.super)
                .result_int(),
            404);
}

// With no screenshot feed installed, no sample has a screenshotRef. The feed is then replaced by a
// lambda that, for this machine only, returns one picture in the middle of every task sample plus
// one far in the past; the lambda holds pictures and vm by reference, and both live until the test
// ends.
TEST(ActivitySamples, a_task_screenshot_is_the_machines_picture_taken_nearest_the_sample) {
  activity_fixture fx;
  const std::string vm = fx.vm(0);
  std::vector<json> with_task;
  for (const auto& s : fx.all_samples("vmId=" + vm))
    if (s["taskLabel"].is_string()) with_task.push_back(s);
  ASSERT_GT(with_task.size(), 10u);
  EXPECT_TRUE(std::ranges::all_of(with_task, [](const json& s) { return s["screenshotRef"].is_null(); }))
      << "no media archive: no pictures";

  // One picture in the middle of every task sample, and one far from all of them.
  std::vector<std::pair<system_clock::time_point, std::string>> pictures;
  for (const auto& s : with_task)
    pictures.emplace_back(*parse_utc(s["capturedUtc"].get<std::string>()) +
                              seconds{s["durationSeconds"].get<int>() / 2},
                          "near-" + s["id"].get<std::string>());
  pictures.emplace_back(fx.now - days{400}, "far");
  fx.state->activity_feeds.screenshots = [&](const std::string& id) {
    return id == vm ? pictures : std::vector<std::pair<system_clock::time_point, std::string>>{};
  };
  // Samples without a task never get a ref. A task sample that gets one must get the picture from
  // its own middle, never the far one or a neighbour's, and some but not all task samples end up
  // with a picture.
  std::size_t pictured = 0;
  for (const auto& s : fx.all_samples("vmId=" + vm)) {
    if (!s["taskLabel"].is_string()) {
      EXPECT_TRUE(s["screenshotRef"].is_null()) << s.dump();
    } else if (s["screenshotRef"].is_string()) {
      EXPECT_EQ(s["screenshotRef"], "near-" + s["id"].get<std::string>());
      ++pictured;
    }
  }
  EXPECT_GT(pictured, 0u);
  EXPECT_LT(pictured, with_task.size()) << "only some task samples had a screenshot taken";
}

// The breaks feed installed on the state must be asked once, with the machine id and the report
// day from its midnight to its last second. Its tally of two breaks and 900 seconds is added to
// the planned breaks, and its fourth argument is ignored.
TEST(DayReports, breaks_the_hub_recorded_that_day_add_to_the_planned_ones) {
  activity_fixture fx;
  const std::string path = "/api/vms/" + fx.vm(2) + "/reports/generate";
  auto plain = service_fixture::body(fx.send(http::verb::post, path, {{"date", "2027-01-13"}}, fx.super));
  std::vector<std::string> asked;
  fx.state->activity_feeds.breaks = [&](const std::string& id, auto from, auto to, auto) {
    asked.push_back(id + " " + format_utc(from) + " " + format_utc(to));
    return break_tally{2, 900};
  };
  auto more = service_fixture::body(fx.send(http::verb::post, path, {{"date", "2027-01-13"}}, fx.super));
  EXPECT_EQ(asked, std::vector<std::string>{fx.vm(2) + " 2027-01-13T00:00:00.000Z 2027-01-13T23:59:59.000Z"});
  EXPECT_EQ(more["breakCount"], plain["breakCount"].get<int>() + 2);
  EXPECT_EQ(more["breakSeconds"], plain["breakSeconds"].get<int>() + 900);
}
}  // namespace
}  // namespace vt::demo::testing
