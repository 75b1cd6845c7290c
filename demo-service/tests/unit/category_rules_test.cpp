#include "state/category_rules.hpp"

#include <gtest/gtest.h>

namespace vt::demo {
namespace {

TEST(CategoryRules, precedence_is_priority_then_the_longer_pattern) {
  category_rule_book book;
  for (const auto& r : book.list()) book.remove(r.id);
  book.add(rule_field::application, "chrome", "Neutral", 10);
  book.add(rule_field::window_title, "pull request", "Productive", 10);
  book.add(rule_field::url, "youtube.com", "Unproductive", 5);

  struct row {
    activity_fields fields;
    const char* want;
  };
  const row rows[] = {
      {{"Chrome", "Pull Request #12 - GitHub", ""}, "Productive"},        // equal priority: longer pattern
      {{"chrome", "News", "https://www.YouTube.com/x"}, "Unproductive"},  // lower priority number
      {{"CHROME.EXE", "News", ""}, "Neutral"},                            // case-blind part of the name
      {{"notepad", "", ""}, "Unknown"},                                   // nothing covers it
      {{"", "", ""}, "Unknown"},
  };
  for (const auto& r : rows) EXPECT_EQ(book.categorise(r.fields), r.want) << r.fields.application;
}

TEST(CategoryRules, changes_move_the_version_and_reset_restores_the_seed) {
  category_rule_book book;
  auto seeded = book.list();
  ASSERT_FALSE(seeded.empty());
  auto v = book.version();
  auto added = book.add(rule_field::application, "notepad", "Unproductive", 0);
  EXPECT_GT(book.version(), v);
  EXPECT_EQ(book.list().front().id, added.id) << "priority 0 sorts first";
  EXPECT_EQ(book.categorise({"Notepad", "", ""}), "Unproductive");
  v = book.version();
  EXPECT_FALSE(book.remove("no-such-rule"));
  EXPECT_EQ(book.version(), v);
  EXPECT_TRUE(book.remove(added.id));
  EXPECT_EQ(book.categorise({"Notepad", "", ""}), "Unknown");
  book.add(rule_field::url, "news", "Neutral", 1);
  book.reset();
  EXPECT_EQ(book.list().size(), seeded.size());
}

TEST(CategoryRules, field_names_read_back) {
  for (auto f : {rule_field::application, rule_field::window_title, rule_field::url})
    EXPECT_EQ(parse_field(field_name(f)), f);
  EXPECT_FALSE(parse_field("application"));
  EXPECT_TRUE(is_rule_category("Neutral"));
  EXPECT_FALSE(is_rule_category("Unknown"));
}
}  // namespace
}  // namespace vt::demo
