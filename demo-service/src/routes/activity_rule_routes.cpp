/*
 * Lists, creates and deletes the rules that map an application, window-title or URL pattern to an
 * activity category. Listing needs analytics_read and changes need category_rules_write. Each
 * successful change is recorded in the audit trail with a one-line description of the rule.
 * Creation checks the body's fields in turn and stops at the first failure with 400. The rule
 * returned by state.category_rules.add is what gets answered and audited.
 */
#include "http/character_count.hpp"
#include "http/trimmed.hpp"
#include "routes/fleet_support.hpp"
#include "routes/kit/guarded.hpp"
#include "routes/kit/json_body.hpp"
#include "routes/route_tables.hpp"

namespace vt::demo {
namespace {
// Measured by count_characters on the trimmed pattern, so the limit counts characters rather than
// bytes.
constexpr std::size_t longest_pattern = 200;
constexpr std::int64_t highest_priority = 1'000'000;

json to_json(const category_rule& r) {
  return {{"id", r.id},
          {"field", std::string{field_name(r.field)}},
          {"pattern", r.pattern},
          {"category", r.category},
          {"priority", r.priority}};
}

response list(service_state& state, const route_call&) {
  json out = json::array();
  for (const auto& r : state.category_rules.list()) out.push_back(to_json(r));
  return json_response(http::status::ok, out);
}

response create(service_state& state, const route_call& c) {
  auto field_text = text_member(c.body, "field");
  auto field = field_text ? parse_field(*field_text) : std::nullopt;
  if (!field) return bad_request("field must be Application, WindowTitle or Url.");
  auto pattern_text = text_member(c.body, "pattern");
  if (!pattern_text) return bad_request("pattern is required.");
  // Surrounding spaces are trimmed before measuring, so "  a " counts as 1 character and is
  // rejected as too short.
  auto pattern = trim_spaces(*pattern_text);
  auto length = count_characters(pattern);
  // count_characters fails on text that is not valid UTF-8, and that failure is reported apart
  // from the length limits.
  if (!length) return bad_request("pattern must be UTF-8 text.");
  if (*length < 2) return bad_request("A pattern must be at least 2 characters.");
  if (*length > longest_pattern) return bad_request("A pattern may have at most 200 characters.");
  auto category = text_member(c.body, "category");
  if (!category || !is_rule_category(*category))
    return bad_request("category must be Productive, Neutral or Unproductive.");
  // priority must be a JSON integer, so 1.0 or "5" are rejected; the ±1,000,000 range also keeps
  // the later cast to int exact.
  auto priority = c.body.find("priority");
  if (priority == c.body.end() || !priority->is_number_integer() ||
      priority->get<std::int64_t>() < -highest_priority || priority->get<std::int64_t>() > highest_priority)
    return bad_request("priority must be a whole number from -1000000 to 1000000.");
  auto rule =
      state.category_rules.add(*field, pattern, *category, static_cast<int>(priority->get<std::int64_t>()));
  record_audit(state, c, "ActivityCategoryRuleCreated", std::nullopt, "Success",
               std::string{field_name(rule.field)} + " \"" + rule.pattern + "\" → " + rule.category);
  return json_response(http::status::created, to_json(rule));
}

response remove(service_state& state, const route_call& c) {
  auto id = c.rr.param("ruleId");
  // The rule is taken from the list before removal so its field, pattern and category are still at
  // hand for the audit detail after it is gone.
  auto rules = state.category_rules.list();
  auto it = std::ranges::find(rules, id, &category_rule::id);
  // Both an id missing from the list and a failed remove answer 404.
  if (it == rules.end() || !state.category_rules.remove(id))
    return error_response(http::status::not_found, "No categorisation rule has this id.", "not_found");
  record_audit(state, c, "ActivityCategoryRuleDeleted", std::nullopt, "Success",
               std::string{field_name(it->field)} + " \"" + it->pattern + "\" → " + it->category);
  return no_content();
}
}  // namespace

route_family activity_rule_routes(service_state& state) {
  const route_kit kit{state};
  return {{{http::verb::get, "/api/activity-category-rules", kit.guarded(rules::analytics_read, list)},
           {http::verb::post, "/api/activity-category-rules",
            kit.guarded(rules::category_rules_write, reads::body,
                        [&state](const route_call& c) { return create(state, c); })},
           {http::verb::delete_, "/api/activity-category-rules/{ruleId}",
            kit.guarded(rules::category_rules_write, remove)}},
          {}};
}
}  // namespace vt::demo
