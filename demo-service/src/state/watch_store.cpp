/*
 * Builds the security-posture answer from a fixed table of controls, so only the timestamp changes
 * from call to call. Each control is copied into the list with one automatic-check fact, and the
 * controls whose state is exactly "Enforced" are counted.
 */
#include "state/watch_store.hpp"

#include "state/fleet_store.hpp"

#include <string_view>

namespace vt::demo {
using json = nlohmann::json;
using std::chrono::system_clock;

json watch_store::posture(system_clock::time_point now) const {
  struct control {
    const char* key;
    const char* label;
    const char* state;
    const char* summary;
  };
  // With these eight rows the answer reports 6 enforced of 8 in total, because "Partial" and
  // "NotImplemented" do not count.
  static const control controls[] = {
      {"transport", "Encrypted transport", "Enforced", "Agents talk to the service over TLS 1.3 only."},
      {"agentIntegrity", "Agent integrity", "Enforced", "Agent binaries are signed and verified at start."},
      {"antiTamper", "Anti-tamper protection", "Enforced",
       "Stopping or removing the agent raises a violation and a lock."},
      {"mfa", "Administrator two-factor sign-in", "Partial",
       "Some administrators have not set up two-factor sign-in."},
      {"dnsFiltering", "VarnelDNS filtering", "Enforced", "DNS filtering is active on enrolled machines."},
      {"retention", "Evidence retention", "Enforced", "Recordings and screenshots are deleted on schedule."},
      {"auditLog", "Audit trail", "Enforced", "Administrator actions are recorded."},
      {"dataAtRest", "Encryption at rest", "NotImplemented",
       "Media storage is not yet encrypted with customer keys."}};
  json list = json::array();
  int enforced = 0;
  for (const auto& c : controls) {
    // The state is compared as text, so any spelling other than "Enforced" counts as not enforced.
    if (std::string_view{c.state} == "Enforced") ++enforced;
    // The single fact's ok flag mirrors the same test as the enforced count.
    list.push_back({{"key", c.key},
                    {"label", c.label},
                    {"state", c.state},
                    {"summary", c.summary},
                    {"facts", json::array({{{"label", "Checked"},
                                            {"value", "Automatically"},
                                            {"ok", std::string_view{c.state} == "Enforced"}}})}});
  }
  // totalCount comes from the built list, so adding a row to the table updates it with no other
  // change.
  return {{"enforcedCount", enforced},
          {"totalCount", list.size()},
          {"generatedUtc", format_utc(now)},
          {"controls", list}};
}
}  // namespace vt::demo
