/*
 * Builds a seeded, repeatable list of a machine's installed applications and turns it into JSON,
 * both as single records and as a daily report. generate_installed_apps first walks the fixed
 * catalogue from a seed-chosen starting entry. It then fills any remaining count with numbered
 * runtime and component packages, whose names come from component_name. For every app it then
 * draws whether the app arrived with the baseline 90 days back or later, and whether it was
 * removed. daily_software_report reads such a list afterwards and picks out what was first seen or
 * removed on the UTC day of now, and to_json writes one record with its absent optionals as null.
 */
#include "state/installed_software.hpp"

#include "state/fleet_store.hpp"
#include "state/seeded_random.hpp"

#include <vector>

namespace vt::demo {
using json = nlohmann::json;
using namespace std::chrono;

namespace {
// One fixed application; a null publisher or version leaves the generated app's optional unset,
// which to_json then writes as JSON null.
struct catalogue_entry {
  const char* name;
  const char* publisher;  // nullptr: the installer names none
  const char* version;    // nullptr: the installer names none
};

// What a company laptop typically lists under "Installed apps".
const std::vector<catalogue_entry> catalogue = {
    {"Google Chrome", "Google LLC", "131.0.6778.86"},
    {"Mozilla Firefox (x64 en-US)", "Mozilla", "133.0"},
    {"Microsoft Edge", "Microsoft Corporation", "131.0.2903.70"},
    {"Microsoft Edge WebView2 Runtime", "Microsoft Corporation", "131.0.2903.70"},
    {"Microsoft 365 Apps for enterprise - en-us", "Microsoft Corporation", "16.0.18129.20158"},
    {"Microsoft Teams", "Microsoft Corporation", "24295.605.3225.8804"},
    {"Microsoft OneDrive", "Microsoft Corporation", "24.216.1027.0001"},
    {"Microsoft Visual Studio Code", "Microsoft Corporation", "1.95.3"},
    {"Microsoft Visual Studio Community 2022", "Microsoft Corporation", "17.12.1"},
    {"Microsoft Update Health Tools", "Microsoft Corporation", "5.72.0.0"},
    {"Microsoft Intune Management Extension", "Microsoft Corporation", "1.83.107.0"},
    {"Microsoft Windows Desktop Runtime - 8.0.11 (x64)", "Microsoft Corporation", "8.0.11.34221"},
    {"Microsoft ASP.NET Core 8.0.11 - Shared Framework (x64)", "Microsoft Corporation", "8.0.11.24521"},
    {"Microsoft .NET Framework 4.8.1 Targeting Pack", "Microsoft Corporation", "4.8.09032"},
    {"Microsoft Power BI Desktop (x64)", "Microsoft Corporation", "2.138.1203.0"},
    {"Microsoft SQL Server Management Studio - 20.2", "Microsoft Corporation", "20.2.30.0"},
    {"Microsoft Azure CLI (64-bit)", "Microsoft Corporation", "2.67.0"},
    {"Windows PC Health Check", "Microsoft Corporation", "3.7.2204.15001"},
    {"PowerShell 7.4.6.0-x64", "Microsoft Corporation", "7.4.6.0"},
    {"Windows Subsystem for Linux", "Microsoft Corporation", "2.3.26.0"},
    {"Adobe Acrobat (64-bit)", "Adobe", "24.005.20320"},
    {"Adobe Creative Cloud", "Adobe Inc.", "6.4.0.361"},
    {"Adobe Photoshop 2025", "Adobe Inc.", "26.1"},
    {"Zoom Workplace (64-bit)", "Zoom Video Communications, Inc.", "6.2.11 (53125)"},
    {"Slack", "Slack Technologies Inc.", "4.41.105"},
    {"Cisco Webex Meetings", "Cisco Webex LLC", "44.10.1"},
    {"Cisco Secure Client - AnyConnect VPN", "Cisco Systems, Inc.", "5.1.6.103"},
    {"GlobalProtect", "Palo Alto Networks", "6.2.4"},
    {"7-Zip 24.08 (x64)", "Igor Pavlov", "24.08"},
    {"WinRAR 7.01 (64-bit)", "win.rar GmbH", "7.01.0"},
    {"Notepad++ (64-bit x64)", "Notepad++ Team", "8.7.1"},
    {"VLC media player", "VideoLAN", "3.0.21"},
    {"Git", "The Git Development Community", "2.47.1"},
    {"GitHub Desktop", "GitHub, Inc.", "3.4.9"},
    {"Node.js", "Node.js Foundation", "22.11.0"},
    {"Python 3.12.7 (64-bit)", "Python Software Foundation", "3.12.7150.0"},
    {"Python Launcher", "Python Software Foundation", "3.12.7150.0"},
    {"Docker Desktop", "Docker Inc.", "4.36.0"},
    {"Postman x64", "Postman", "11.20.0"},
    {"PuTTY release 0.82 (64-bit)", "Simon Tatham", "0.82.0.0"},
    {"WinSCP 6.3.5", "Martin Prikryl", "6.3.5"},
    {"FileZilla 3.68.1", "Tim Kosse", "3.68.1"},
    {"KeePass Password Safe 2.57.1", "Dominik Reichl", "2.57.1"},
    {"1Password", "AgileBits Inc.", "8.10.54"},
    {"Bitwarden", "Bitwarden Inc.", "2024.11.1"},
    {"Dropbox", "Dropbox, Inc.", "213.4.6105"},
    {"Google Drive", "Google LLC", "101.0.3.0"},
    {"Box Drive", "Box, Inc.", "2.40.345"},
    {"Greenshot 1.2.10.6", "Greenshot", "1.2.10.6"},
    {"ShareX", "ShareX Team", "16.1.0"},
    {"Paint.NET", "dotPDN LLC", "5.1.1"},
    {"GIMP 2.10.38", "The GIMP Team", "2.10.38"},
    {"Inkscape", "Inkscape", "1.4.0"},
    {"LibreOffice 24.8.3.2", "The Document Foundation", "24.8.3.2"},
    {"Foxit PDF Reader", "Foxit Software Inc.", "2024.3.0.26795"},
    {"Citrix Workspace 2409", "Citrix Systems, Inc.", "24.9.0.225"},
    {"VMware Horizon Client", "VMware, Inc.", "8.13.0"},
    {"TeamViewer", "TeamViewer", "15.60.3"},
    {"AnyDesk", "AnyDesk Software GmbH", "9.0.1"},
    {"Intel(R) Graphics Driver", "Intel Corporation", "31.0.101.5186"},
    {"Intel(R) Wireless Bluetooth(R)", "Intel Corporation", "23.80.0.3"},
    {"Intel(R) Management Engine Components", "Intel Corporation", "2406.5.5.0"},
    {"Realtek Audio Driver", "Realtek Semiconductor Corp.", "6.0.9549.1"},
    {"Realtek Card Reader", "Realtek Semiconductor Corp.", "10.0.22000.21355"},
    {"NVIDIA Graphics Driver 566.14", "NVIDIA Corporation", "566.14"},
    {"Dell SupportAssist", "Dell Inc.", "4.5.1.21950"},
    {"Dell Command | Update for Windows Universal", "Dell Inc.", "5.4.0"},
    {"Lenovo Vantage Service", "Lenovo Group Ltd.", "4.1.42.0"},
    {"HP Wolf Security", "HP Inc.", "4.6.16.3211"},
    {"Logitech Options+", "Logitech", "1.83.628745"},
    {"Synaptics Pointing Device Driver", "Synaptics Incorporated", "19.5.35.1"},
    {"CrowdStrike Windows Sensor", "CrowdStrike, Inc.", "7.19.18913.0"},
    {"Microsoft Defender for Endpoint", "Microsoft Corporation", "10.8760.22621.1023"},
    {"Sophos Endpoint Agent", "Sophos Limited", "2023.2.1.8"},
    {"Java(TM) SE Development Kit 21.0.5 (64-bit)", "Oracle Corporation", "21.0.5.0"},
    {"Eclipse Temurin JRE with Hotspot 17.0.13+11 (x64)", "Eclipse Adoptium", "17.0.13.11"},
    {"JetBrains Toolbox", "JetBrains s.r.o.", "2.5.2.35332"},
    {"IntelliJ IDEA Community Edition 2024.3", "JetBrains s.r.o.", "243.21565.193"},
    {"Spotify", "Spotify AB", "1.2.50.335"},
    {"WhatsApp", "WhatsApp Inc.", "2.2447.5.0"},
    {"Snagit 2024", "TechSmith Corporation", "24.3.0.3948"},
    {"Camtasia 2024", "TechSmith Corporation", "24.1.5.7200"},
    {"Figma", "Figma, Inc.", "124.6.5"},
    {"Miro", "RealtimeBoard, Inc.", "0.9.21"},
    {"Salesforce CLI", "Salesforce", "2.68.6"},
    {"Tableau Desktop 2024.3", "Tableau Software", "24.3.330"},
    {"R for Windows 4.4.2", "R Core Team", "4.4.2"},
    {"RStudio", "Posit Software", "2024.09.1+394"},
    {"Wireshark 4.4.2 x64", "The Wireshark developer community, https://www.wireshark.org", "4.4.2"},
    {"Npcap", "Nmap Project", "1.79"},
    {"CCleaner", "Piriform", "6.30"},
    {"Everything 1.4.1.1026 (x64)", "voidtools", "1.4.1.1026"},
    {"PDF24 Creator", "Geek Software GmbH", "11.22.0"},
    {"Grammarly for Windows", "Grammarly", "1.2.107.1518"},
    {"DeepL", "DeepL SE", "24.11.1.14461"},
    {"Obsidian", "Obsidian", "1.7.7"},
    {"Evernote 10.115.4", "Evernote Corporation", "10.115.4"},
    {"Webex", "Cisco Systems, Inc", "44.11.0.30992"},
    {"Google Earth Pro", "Google", "7.3.6.9796"},
    {"OBS Studio", "OBS Project", "30.2.3"},
    {"Steam", "Valve Corporation", "2.10.91.91"},
    {"Discord", "Discord Inc.", "1.0.9171"},
    {"Epson Scan 2", "Seiko Epson Corporation", "6.7.63.0"},
    {"Brother MFL-Pro Suite", "Brother Industries, Ltd.", "1.0.9.0"},
    {"Canon Generic Plus UFR II", "CANON INC.", "3.00"},
    {"UniFi Network", "Ubiquiti Inc.", "8.6.9"},
    {"Tailscale", "Tailscale Inc.", "1.76.6"},
    {"VarnelTeam Agent", "VarnelTeam", "3.8.2"},
    {"Update for Windows 10 for x64-based Systems (KB5001716)", "Microsoft Corporation", "8.94.0.0"},
    {"Windows Driver Package - Intel (iaStorAC) HDC", nullptr, nullptr},
    {"OpenVPN Connect", nullptr, "3.5.1"},
    {"Company Branding Wallpapers", nullptr, nullptr}};

// Runtime and component packages, which make up most of a long list: each
// family has many side-by-side versions on a machine that has been in use long.
struct component_family {
  // Each pattern must contain "{v}": component_name replaces the first occurrence, and replace
  // would throw std::out_of_range if find returned npos.
  const char* pattern;  // "{v}" is replaced by the version text
  const char* publisher;
};
// Used in turn once the catalogue runs out: the k-th extra app takes family k modulo the number of
// families, so the families interleave instead of following one another.
const std::vector<component_family> components = {
    {"Microsoft Visual C++ {v} Redistributable (x64)", "Microsoft Corporation"},
    {"Microsoft Visual C++ {v} Redistributable (x86)", "Microsoft Corporation"},
    {"Microsoft .NET Runtime - {v} (x64)", "Microsoft Corporation"},
    {"Microsoft .NET Host FX Resolver - {v} (x64)", "Microsoft Corporation"},
    {"Microsoft Windows SDK AddOn {v}", "Microsoft Corporation"},
    {"Windows SDK Desktop Tools x64 {v}", "Microsoft Corporation"},
    {"Universal CRT Tools x64 {v}", "Microsoft Corporation"},
    {"Security Update for Microsoft Office (KB{v})", "Microsoft Corporation"},
    {"Intel(R) Chipset Device Software {v}", "Intel Corporation"},
    {"Microsoft Office Proofing Tools - {v}", "Microsoft Corporation"},
    {"vs_CoreEditorFonts {v}", "Microsoft Corporation"},
    {"Java 8 Update {v} (64-bit)", "Oracle Corporation"},
    {"Python {v} Standard Library (64-bit)", "Python Software Foundation"},
    {"Node.js Tools {v}", "Node.js Foundation"},
    {"Adobe Genuine Service {v}", "Adobe Inc."},
    {"Language Pack {v}", nullptr}};

// Fills a family's pattern with version text derived only from n, so the same n always gives the
// same name without any random draw.
std::string component_name(const component_family& family, std::size_t n) {
  std::string name = family.pattern;
  auto at = name.find("{v}");
  // The text has three parts: 2010 to 2024 from n mod 15, a middle part 0 to 39, and a last part
  // 100 to 999. For n = 16 that is 2011, 1 and 100 + 112 = 212, giving "2011.1.212".
  std::string version = std::to_string(2010 + n % 15) + "." + std::to_string(n / 15 % 40) + "." +
                        std::to_string(100 + n * 7 % 900);
  // Only the family with "KB" in its pattern gets a single number instead, 5002000 plus n·37 mod
  // 90000; n = 16 gives 5002592.
  if (std::string_view{family.pattern}.find("KB") != std::string_view::npos)
    version = std::to_string(5002000 + n * 37 % 90000);
  // Replaces the three characters of "{v}".
  name.replace(at, 3, version);
  return name;
}
}  // namespace

// An absent publisher, version or removal becomes JSON null rather than being left out, so every
// record has the same seven members.
json to_json(const installed_app& app) {
  return {{"id", app.id},
          {"name", app.name},
          {"publisher", app.publisher ? json(*app.publisher) : json(nullptr)},
          {"version", app.version ? json(*app.version) : json(nullptr)},
          {"firstSeenUtc", format_utc(app.first_seen)},
          {"fromBaseline", app.from_baseline},
          {"removedUtc", app.removed ? json(format_utc(*app.removed)) : json(nullptr)}};
}

// The list depends only on seed, count and now. Every random value comes from one stream drawn in
// a fixed order, so adding, removing or reordering a draw changes every app generated after it.
std::vector<installed_app> generate_installed_apps(std::uint64_t seed, std::size_t count,
                                                   system_clock::time_point now) {
  // Mixing a constant into the seed gives this list its own stream, distinct from generators that
  // mix a different constant into the same seed.
  seeded_random rnd{seed ^ 0x534F4654ull};
  // Every baseline app shares this one instant, 90 days before now cut to whole minutes. Later
  // arrivals reach back at most 80 days, so they always fall clearly after it.
  auto baseline = floor<minutes>(now) - days{90};
  std::vector<installed_app> apps;
  apps.reserve(count);
  // Rotation point: the first catalogue.size() apps list each catalogue entry exactly once,
  // starting here and wrapping around. A count below that takes a seed-dependent run of
  // consecutive entries.
  auto start = rnd.below(catalogue.size());
  for (std::size_t n = 0; n < count; ++n) {
    installed_app app;
    app.id = rnd.uuid();
    if (n < catalogue.size()) {
      const auto& e = catalogue[(start + n) % catalogue.size()];
      app.name = e.name;
      if (e.publisher) app.publisher = e.publisher;
      if (e.version) app.version = e.version;
    } else {
      // k counts the extra apps from 0.
      auto k = n - catalogue.size();
      const auto& family = components[k % components.size()];
      // With F families, family f serves k = f, f+F, f+2F, …, and n = k/F + k becomes f, f+(F+1),
      // f+2(F+1), …, so one family never repeats an n. With 16 families, k = 17 is family 1 with n
      // = 18.
      app.name = component_name(family, k / components.size() + k);
      if (family.publisher) app.publisher = family.publisher;
      // This version is a random draw and need not match the version text inside the name.
      app.version = std::to_string(rnd.range(1, 30)) + "." + std::to_string(rnd.range(0, 99)) + "." +
                    std::to_string(rnd.range(0, 9999));
    }
    // Most arrived with the baseline; about one in six since, and a few of those
    // within the last day and a half.
    auto kind = rnd.below(100);
    // Values of kind under 84 keep the baseline instant and the default from_baseline = true.
    if (kind < 84) {
      app.first_seen = baseline;
    } else {
      app.from_baseline = false;
      // For 84 to 89, first_seen is 10 minutes to 30 hours before now. For 90 and above, it is 40
      // hours to 80 days before now, which is still after the baseline.
      app.first_seen =
          kind < 90 ? now - minutes(rnd.range(10, 30 * 60)) : now - hours(rnd.range(40, 80 * 24));
    }
    // A removal, when drawn, falls 5 minutes to 10 days before now, independent of the arrival;
    // baseline apps can be removed too.
    if (rnd.chance(4)) app.removed = now - minutes(rnd.range(5, 10 * 24 * 60));
    // A removal drawn before the arrival is moved to one minute after it. Example: first seen 2
    // hours ago and removal drawn 3 days ago, so removed becomes 1 hour 59 minutes ago.
    if (app.removed && *app.removed < app.first_seen) app.removed = app.first_seen + minutes(1);
    apps.push_back(std::move(app));
  }
  return apps;
}

// Both arrays come from one pass in list order. Entries carry only names, publishers and, for
// installs, versions, with no ids or times.
json daily_software_report(const std::vector<installed_app>& apps, system_clock::time_point now) {
  // floor<days> on system_clock cuts to midnight UTC, so the report covers the UTC calendar day,
  // not the last 24 hours. At 00:30 UTC, an app first seen at 23:50 the day before is not
  // included.
  auto today = floor<days>(now);
  auto on_today = [&](system_clock::time_point t) { return floor<days>(t) == today; };
  json installed = json::array(), removed = json::array();
  auto or_null = [](const std::optional<std::string>& v) { return v ? json(*v) : json(nullptr); };
  for (const auto& app : apps) {
    // Baseline apps never count as installed. An app first seen today that already has a removal
    // is left out here and appears only under removed, if that removal also fell today.
    if (!app.from_baseline && on_today(app.first_seen) && !app.removed)
      installed.push_back(
          {{"name", app.name}, {"publisher", or_null(app.publisher)}, {"version", or_null(app.version)}});
    // Any removal today counts, baseline apps included; removed entries carry no version.
    if (app.removed && on_today(*app.removed))
      removed.push_back({{"name", app.name}, {"publisher", or_null(app.publisher)}});
  }
  // The date keeps the first ten characters of format_utc's text for midnight.
  return {{"date", format_utc(today).substr(0, 10)}, {"installed", installed}, {"removed", removed}};
}
}  // namespace vt::demo
