#pragma once
// The administrators' categorisation rules and the one function that applies them.
// Activity and screenshots are categorised when they are answered, never stamped,
// so a rule change re-colours the past too. Thread-safe.
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vt::demo {

enum class rule_field { application, window_title, url };
std::string_view field_name(rule_field f);  // "Application", "WindowTitle", "Url"
std::optional<rule_field> parse_field(std::string_view text);

// "Productive", "Neutral", "Unproductive"; "Unknown" is what no rule covers.
bool is_rule_category(std::string_view text);

struct category_rule {
  std::string id;
  rule_field field = rule_field::application;
  std::string pattern;   // matched case-blind as a part of the field
  std::string category;  // one of the rule categories
  int priority = 0;      // lower wins; at equal priority the longer pattern
};

// What one piece of activity is matched against; an empty field matches nothing.
struct activity_fields {
  std::string_view application;
  std::string_view window_title;
  std::string_view url;
};

class category_rule_book {
public:
  category_rule_book();

  void reset();                             // back to the seeded rules
  std::vector<category_rule> list() const;  // in the service's order: priority, then pattern
  category_rule add(rule_field field, std::string pattern, std::string category, int priority);
  bool remove(const std::string& id);

  // "Productive", "Neutral", "Unproductive" or "Unknown".
  std::string categorise(const activity_fields& fields) const;
  // Goes up with every change, so callers may cache what they categorised.
  std::uint64_t version() const;

private:
  mutable std::mutex m_mutex;
  std::vector<category_rule> m_rules;
  std::uint64_t m_version = 0;
  std::uint64_t m_next_id = 1;
};
}  // namespace vt::demo
