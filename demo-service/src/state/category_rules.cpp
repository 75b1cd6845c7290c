/*
 * Keeps a mutex-guarded list of categorisation rules, seeded from a fixed table, and says which
 * category a piece of activity falls in. Each change (reset, add, remove) re-sorts the list with
 * precedes and raises the version. Because the list is always sorted, categorise can take the
 * first matching rule without sorting again. Patterns are compared case-blind by lowering both
 * sides with lower_ascii.
 */
#include "state/category_rules.hpp"

#include "state/lower_ascii.hpp"

#include <algorithm>
#include <array>

namespace vt::demo {
namespace {
// One row of the seed table. reset gives the rows ids in table order, rule-1 to rule-6, before it
// sorts them.
struct seeded_rule {
  rule_field field;
  const char* pattern;
  const char* category;
  int priority;
};

// What a new installation would plausibly have been given: the tools of the
// trade productive, chat neutral, entertainment not.
constexpr std::array seeded_rules{
    seeded_rule{rule_field::application, "devenv", "Productive", 10},
    seeded_rule{rule_field::application, "code", "Productive", 10},
    seeded_rule{rule_field::application, "excel", "Productive", 10},
    seeded_rule{rule_field::application, "outlook", "Neutral", 20},
    seeded_rule{rule_field::application, "teams", "Neutral", 20},
    seeded_rule{rule_field::window_title, "youtube", "Unproductive", 5},
};

// A substring test after lowering the text, so the pattern must already be lower-case. An empty
// field or an empty pattern never matches, so a rule added with an empty pattern never fires.
bool contains_blind(std::string_view text, const std::string& lower_pattern) {
  if (text.empty() || lower_pattern.empty()) return false;
  return lower_ascii(std::string{text}).find(lower_pattern) != std::string::npos;
}

std::string_view field_of(const activity_fields& f, rule_field field) {
  switch (field) {
  case rule_field::application:
    return f.application;
  case rule_field::window_title:
    return f.window_title;
  case rule_field::url:
    return f.url;
  }
  // Reached only for a value outside the enum. The empty view it returns matches nothing.
  return {};
}

// Lower priority first; at equal priority the longer (more specific) pattern.
bool precedes(const category_rule& a, const category_rule& b) {
  if (a.priority != b.priority) return a.priority < b.priority;
  if (a.pattern.size() != b.pattern.size()) return a.pattern.size() > b.pattern.size();
  // The id breaks any remaining tie so the order is total. Ids compare as strings, so rule-10
  // sorts before rule-2.
  return a.id < b.id;
}
}  // namespace

std::string_view field_name(rule_field f) {
  switch (f) {
  case rule_field::application:
    return "Application";
  case rule_field::window_title:
    return "WindowTitle";
  case rule_field::url:
    return "Url";
  }
  // A value outside the enum is named Application rather than left empty.
  return "Application";
}

// An exact, case-sensitive match against field_name, so "url" is rejected.
std::optional<rule_field> parse_field(std::string_view text) {
  for (auto f : {rule_field::application, rule_field::window_title, rule_field::url})
    if (field_name(f) == text) return f;
  return std::nullopt;
}

bool is_rule_category(std::string_view text) {
  return text == "Productive" || text == "Neutral" || text == "Unproductive";
}

category_rule_book::category_rule_book() { reset(); }

void category_rule_book::reset() {
  std::lock_guard lock{m_mutex};
  m_rules.clear();
  m_next_id = 1;
  for (const auto& r : seeded_rules)
    m_rules.push_back({"rule-" + std::to_string(m_next_id++), r.field, r.pattern, r.category, r.priority});
  // With the seeds, the order becomes youtube (priority 5), then devenv, excel and code (priority
  // 10, longest pattern first), then outlook before teams.
  std::ranges::sort(m_rules, precedes);
  ++m_version;
}

std::vector<category_rule> category_rule_book::list() const {
  std::lock_guard lock{m_mutex};
  return m_rules;
}

category_rule category_rule_book::add(rule_field field, std::string pattern, std::string category,
                                      int priority) {
  std::lock_guard lock{m_mutex};
  category_rule rule{"rule-" + std::to_string(m_next_id++), field, std::move(pattern), std::move(category),
                     priority};
  m_rules.push_back(rule);
  std::ranges::sort(m_rules, precedes);
  ++m_version;
  return rule;
}

bool category_rule_book::remove(const std::string& id) {
  std::lock_guard lock{m_mutex};
  // Erases every rule with that id. The version changes only when something was removed.
  auto gone = std::erase_if(m_rules, [&](const category_rule& r) { return r.id == id; });
  if (gone) ++m_version;
  return gone > 0;
}

std::string category_rule_book::categorise(const activity_fields& fields) const {
  std::lock_guard lock{m_mutex};
  // The rules are kept in precedence order, so the first match wins.
  for (const auto& r : m_rules)
    if (contains_blind(field_of(fields, r.field), lower_ascii(r.pattern))) return r.category;
  // No rule matched, which includes the case where every field is empty.
  return "Unknown";
}

std::uint64_t category_rule_book::version() const {
  std::lock_guard lock{m_mutex};
  return m_version;
}
}  // namespace vt::demo
