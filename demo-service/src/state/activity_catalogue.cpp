/*
 * Holds the fixed activity table that samples refer to by index, the distinct application names
 * derived from it, and per-department weighted mixes of those activities with task labels. The
 * lookup tables are built lazily in function-local statics on first use, and application_of maps
 * an activity index to its position in the application list. Every profile is a department's own
 * weights followed by a common set shared by all departments, and plan_day draws from that mix by
 * weight. site_host reduces an address to its host name.
 */
#include "state/activity_catalogue.hpp"

#include <algorithm>
#include <array>
#include <string>

namespace vt::demo {
namespace {
// Indexes below name these rows; keep the order.
constexpr std::array kinds{
    activity_kind{"Visual Studio Code", "activity_book.cpp — varnel-service", ""},  // 0
    activity_kind{"Visual Studio (devenv.exe)", "Varnel.Agent — Debug", ""},        // 1
    activity_kind{"Windows Terminal", "PowerShell", ""},                            // 2
    activity_kind{"Google Chrome", "Pull request #482 · varnel/agent — GitHub",
                  "https://github.com/varnel/agent/pull/482"},  // 3
    activity_kind{"Google Chrome", "VT-1290 Sprint board — Jira",
                  "https://varnel.atlassian.net/browse/VT-1290"},              // 4
    activity_kind{"Microsoft Excel", "Q3 forecast.xlsx", ""},                  // 5
    activity_kind{"SAP Logon", "Invoice posting — FB60", ""},                  // 6
    activity_kind{"Microsoft Outlook", "Inbox — Outlook", ""},                 // 7
    activity_kind{"Microsoft Teams", "Daily stand-up | Microsoft Teams", ""},  // 8
    activity_kind{"Microsoft Edge", "Opportunities | Salesforce",
                  "https://varnel.lightning.force.com/lightning/o/Opportunity/list"},  // 9
    activity_kind{"Google Chrome", "Ticket #31877 — Zendesk",
                  "https://varnel.zendesk.com/agent/tickets/31877"},                                     // 10
    activity_kind{"Google Chrome", "Campaigns — HubSpot", "https://app.hubspot.com/campaigns"},          // 11
    activity_kind{"Adobe Photoshop", "banner-autumn.psd @ 66%", ""},                                     // 12
    activity_kind{"Microsoft Word", "Master services agreement v7.docx", ""},                            // 13
    activity_kind{"Adobe Acrobat", "NDA-signed.pdf", ""},                                                // 14
    activity_kind{"Microsoft Edge", "Home — Workday", "https://www.myworkday.com/varnel/d/home.htmld"},  // 15
    activity_kind{"Google Chrome", "INC0042117 | ServiceNow",
                  "https://varnel.service-now.com/incident.do"},                          // 16
    activity_kind{"Figma", "Console redesign — Figma", ""},                               // 17
    activity_kind{"File Explorer", "Downloads", ""},                                      // 18
    activity_kind{"Google Chrome", "Weather forecast", "https://www.bbc.co.uk/weather"},  // 19
    activity_kind{"Google Chrome", "Lo-fi beats to work to - YouTube",
                  "https://www.youtube.com/watch?v=jfKfPfyJRdk"},                                       // 20
    activity_kind{"Google Chrome", "r/programming - Reddit", "https://www.reddit.com/r/programming/"},  // 21
    activity_kind{"Spotify", "Spotify Premium", ""},                                                    // 22
    activity_kind{"Google Chrome", "report-final.pdf",
                  "file:///C:/Users/Public/Documents/report-final.pdf"},                                 // 23
    activity_kind{"Microsoft Edge", "Intranet", "javascript:void(0)"},                                   // 24
    activity_kind{"Notepad", "", ""},                                                                    // 25
    activity_kind{"Google Chrome", "Google Search", "https://www.google.com/search?q=quarterly+close"},  // 26
};

// Keeps each application name once, in the order it first appears, so a name shared by several
// rows takes the position of its first row.
std::vector<std::string_view> make_applications() {
  std::vector<std::string_view> out;
  for (const auto& k : kinds)
    if (std::ranges::find(out, k.application) == out.end()) out.push_back(k.application);
  return out;
}

const std::vector<std::string_view>& applications() {
  // Built on the first call; later calls reuse it.
  static const auto apps = make_applications();
  return apps;
}

const std::vector<std::uint16_t>& application_index() {
  // Gives each row the position of its application in applications(). Rows that share an
  // application get the same index, which lets summarize merge their seconds.
  static const auto index = [] {
    std::vector<std::uint16_t> out;
    for (const auto& k : kinds)
      out.push_back(static_cast<std::uint16_t>(std::ranges::find(applications(), k.application) -
                                               applications().begin()));
    return out;
  }();
  return index;
}

// What every office day has besides the department's own work: mail, chat, the
// odd search, file and idle browsing, and a little of what no rule covers.
constexpr std::array<weighted_kind, 11> common{
    {{7, 12}, {8, 10}, {26, 4}, {18, 3}, {19, 2}, {20, 3}, {21, 2}, {22, 2}, {23, 1}, {24, 1}, {25, 2}}};

// The department's weights come first, then the common ones, and total_weight is their sum:
// Engineering's 72 plus the common 42 gives 114, the range pick_kind draws in.
work_profile make_profile(std::vector<weighted_kind> work, std::vector<std::string_view> tasks) {
  work_profile p;
  p.mix = std::move(work);
  p.mix.insert(p.mix.end(), common.begin(), common.end());
  for (const auto& w : p.mix) p.total_weight += w.weight;
  p.tasks = std::move(tasks);
  return p;
}

struct department_profile {
  std::string_view department;
  work_profile profile;
};

// Department names are matched exactly and case-sensitively by profile_for, and every kind in a
// mix must be below the table's 27 rows.
const std::vector<department_profile>& profiles() {
  static const std::vector<department_profile> all = {
      {"Engineering",
       make_profile({{0, 30}, {1, 12}, {2, 10}, {3, 12}, {4, 8}},
                    {"Agent update rollout", "Code review", "Fix flaky upload test", "Sprint planning"})},
      {"Finance", make_profile({{5, 40}, {6, 22}}, {"Month-end close", "Invoice run", "Q3 forecast"})},
      {"Sales", make_profile({{9, 45}, {5, 12}}, {"Pipeline review", "Renewal quotes", "Prospect calls"})},
      {"Customer Support",
       make_profile({{10, 55}}, {"Ticket triage", "Escalation follow-up", "Macro clean-up"})},
      {"Marketing",
       make_profile({{11, 35}, {12, 22}}, {"Autumn campaign", "Newsletter draft", "Banner set"})},
      {"Legal", make_profile({{13, 45}, {14, 15}}, {"MSA redlines", "NDA review", "Policy update"})},
      {"Human Resources",
       make_profile({{15, 40}, {5, 10}}, {"Onboarding packs", "Payroll checks", "Interviews"})},
      {"Operations",
       make_profile({{16, 35}, {5, 20}}, {"Incident follow-up", "Supplier invoices", "Capacity plan"})},
      {"Design", make_profile({{17, 45}, {12, 15}}, {"Console redesign", "Icon set", "Usability notes"})},
  };
  return all;
}
}  // namespace

// The span views the constexpr table, which lives for the whole program.
std::span<const activity_kind> activity_kinds() { return kinds; }

// A span over the static vector that applications() builds, valid for the program's lifetime.
std::span<const std::string_view> activity_applications() { return applications(); }

// There is no range check, so kind must be a valid activity index.
std::uint16_t application_of(std::uint16_t kind) { return application_index()[kind]; }

const work_profile& profile_for(std::string_view department) {
  // The default mixes two work rows of weight 20 each with the common set, 82 in all, and carries
  // two task labels.
  static const work_profile office = make_profile({{5, 20}, {13, 20}}, {"Weekly report", "Filing"});
  // A linear search over nine entries; the first name that matches wins.
  for (const auto& p : profiles())
    if (p.department == department) return p.profile;
  return office;
}

std::string_view site_host(std::string_view url) {
  std::string_view rest;
  if (url.starts_with("https://"))
    rest = url.substr(8);
  else if (url.starts_with("http://"))
    rest = url.substr(7);
  else
    return {};
  auto end = rest.find_first_of("/?#:");
  auto host = rest.substr(0, end);
  if (host.starts_with("www.")) host.remove_prefix(4);
  return host;
}
}  // namespace vt::demo
