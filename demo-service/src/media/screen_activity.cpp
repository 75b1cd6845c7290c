/*
 * Supplies the weighted activity tables that seeded screenshots draw from, one per department, and
 * turns a drawn choice into what a screenshot stores and shows. activity_choices maps a department
 * name to a constexpr table, pick_activity draws one entry from that span using a caller's
 * seeded_random, and to_activity copies the entry into an owned screen_activity. scene_of then
 * rebuilds a screenshot's picture from its machine and capture time, with the stored activity's
 * window brought to the front. The tables have static storage, so the spans and string views
 * handed out stay valid for the whole run.
 */
#include "media/screen_activity.hpp"

#include "media/media_seed.hpp"

#include <array>
#include <numeric>

namespace vt::demo::media {
namespace {
using app = desktop_app;

// Titles keep to what the picture's title bar can draw (letters, digits, " -.:/_()").
constexpr std::array engineering{
    activity_choice{app::code, "Visual Studio Code", "invoice.ts - billing - Visual Studio Code", "",
                    "PAY-412 invoice rounding", 30},
    activity_choice{app::code, "Visual Studio Code", "README.md - portal - Visual Studio Code", "", "", 12},
    activity_choice{app::chrome, "Google Chrome", "Pull request 1182 - GitHub - Google Chrome",
                    "https://github.com/contoso/billing/pull/1182", "Code review", 14},
    activity_choice{app::chrome, "Google Chrome", "Build 5521 - Azure DevOps - Google Chrome",
                    "https://dev.azure.com/contoso/billing/_build/results?buildId=5521", "", 6},
    activity_choice{app::teams, "Microsoft Teams", "Chat - Platform team - Microsoft Teams", "", "", 10},
    activity_choice{app::outlook, "Microsoft Outlook", "Inbox - Microsoft Outlook", "", "", 8},
    activity_choice{app::chrome, "Google Chrome", "Lofi beats - YouTube - Google Chrome",
                    "https://www.youtube.com/watch?v=jfKfPfyJRdk", "", 4},
};

// Weights here sum to 83, so the first entry (30) is drawn about 36% of the time and the last (3)
// under 4%.
constexpr std::array finance{
    activity_choice{app::excel, "Microsoft Excel", "Q3 Budget.xlsx - Excel", "", "Q3 budget review", 30},
    activity_choice{app::excel, "Microsoft Excel", "Forecast 2027.xlsx - Excel", "", "Forecast 2027", 14},
    activity_choice{app::outlook, "Microsoft Outlook", "Inbox - Microsoft Outlook", "", "", 12},
    activity_choice{app::chrome, "Google Chrome", "Accounts - Online banking - Google Chrome",
                    "https://business.bank.example/accounts", "Payment run", 8},
    activity_choice{app::word, "Microsoft Word", "Audit notes.docx - Word", "", "Year-end audit", 8},
    activity_choice{app::teams, "Microsoft Teams", "Chat - Finance team - Microsoft Teams", "", "", 8},
    activity_choice{app::chrome, "Google Chrome", "Travel deals - YouTube - Google Chrome",
                    "https://www.youtube.com/watch?v=Q3xk1VfP0lE", "", 3},
};

// Weights sum to 78; the first entry's 28 makes it the most likely draw at about 36%.
constexpr std::array sales{
    activity_choice{app::salesforce, "Google Chrome", "Accounts - Salesforce - Google Chrome",
                    "https://contoso.lightning.force.com/lightning/o/Account/list", "Pipeline review", 28},
    activity_choice{app::excel, "Microsoft Excel", "Pipeline Q4.xlsx - Excel", "", "Pipeline review", 12},
    activity_choice{app::outlook, "Microsoft Outlook", "Inbox - Microsoft Outlook", "", "", 16},
    activity_choice{app::teams, "Microsoft Teams", "Call - Northwind renewal - Microsoft Teams", "",
                    "Northwind renewal", 10},
    activity_choice{app::chrome, "Google Chrome", "Sales Navigator - LinkedIn - Google Chrome",
                    "https://www.linkedin.com/sales/home", "", 8},
    activity_choice{app::chrome, "Google Chrome", "Match highlights - YouTube - Google Chrome",
                    "https://www.youtube.com/watch?v=8aRor905cCw", "", 4},
};

// Support, marketing, legal, people, operations, design: the general office day.
constexpr std::array office{
    activity_choice{app::outlook, "Microsoft Outlook", "Inbox - Microsoft Outlook", "", "", 22},
    activity_choice{app::word, "Microsoft Word", "Report.docx - Word", "", "Monthly report", 20},
    activity_choice{app::excel, "Microsoft Excel", "Team rota.xlsx - Excel", "", "", 10},
    activity_choice{app::teams, "Microsoft Teams", "Chat - Team - Microsoft Teams", "", "", 14},
    activity_choice{app::chrome, "Google Chrome", "Intranet - Google Chrome", "https://intranet.contoso.com/",
                    "", 12},
    activity_choice{app::chrome, "Google Chrome", "Cooking show - YouTube - Google Chrome",
                    "https://www.youtube.com/watch?v=1OAjeECW90E", "", 4},
};
}  // namespace

// Matching is exact and case-sensitive, so any other spelling, an unknown department or an empty
// name all get the general office table.
std::span<const activity_choice> activity_choices(std::string_view department) {
  if (department == "Engineering") return engineering;
  if (department == "Finance") return finance;
  if (department == "Sales") return sales;
  return office;
}

// The draw is proportional to weight: a uniform number in [0, total) is walked down the table,
// subtracting each weight until it falls inside one. With the finance table (total 83), a draw of
// 50 passes the first entry (50 ≥ 30, leaves 20), passes the second (20 ≥ 14, leaves 6) and lands
// on the third (6 < 12).
const activity_choice& pick_activity(std::span<const activity_choice> choices, seeded_random& rnd) {
  auto total = std::accumulate(choices.begin(), choices.end(), 0,
                               [](int sum, const activity_choice& c) { return sum + c.weight; });
  auto at = static_cast<int>(rnd.below(static_cast<std::uint64_t>(total)));
  for (const auto& c : choices) {
    if (at < c.weight) return c;
    at -= c.weight;
  }
  // Returns the last choice if the walk passes every weight.
  return choices.back();
}

// The table's views are copied into owned strings, so the stored activity is independent of the
// table; the shown application travels with it.
screen_activity to_activity(const activity_choice& c) {
  return {std::string{c.application}, std::string{c.window_title}, std::string{c.url},
          std::string{c.task_label}, c.shown};
}

// Starts from the machine's desktop at the capture time and, only when the activity names a shown
// application, replaces the front window's application and title with the activity's, so the
// picture matches the reported window.
desktop_scene scene_of(const media_item& screenshot) {
  auto scene = scene_for(screenshot.vm_id, screenshot.vm_name, screenshot.captured);
  if (screenshot.activity.shown) {
    scene.front_app = screenshot.activity.shown;
    scene.front_title = screenshot.activity.window_title;
  }
  return scene;
}
}  // namespace vt::demo::media
