/*
 * Converts between test-control JSON and employee_script, checking each member against a word
 * table or a numeric range. read_employee_script starts from a default script and overwrites only
 * the members present. It returns the message for the first bad or unknown member in the object's
 * iteration order. The same word tables drive to_json, which writes every member.
 */
#include "hub/employee_script.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <utility>

namespace vt::demo {
using json = nlohmann::json;

namespace {
// One hour in milliseconds, the upper bound for both delays.
constexpr std::int64_t max_delay_ms = 3'600'000;

template <class E, std::size_t N>
std::optional<E> word_of(const json& value, const std::array<std::pair<const char*, E>, N>& words) {
  if (!value.is_string()) return std::nullopt;
  for (const auto& [w, e] : words)
    if (value.get<std::string>() == w) return e;
  return std::nullopt;
}

template <class E, std::size_t N>
const char* name_of(E e, const std::array<std::pair<const char*, E>, N>& words) {
  for (const auto& [w, v] : words)
    if (v == e) return w;
  return "";
}

constexpr std::array<std::pair<const char*, employee_script::chat_mode>, 3> chat_words{{
    {"echo", employee_script::chat_mode::echo},
    {"silent", employee_script::chat_mode::silent},
    {"refuse", employee_script::chat_mode::refuse},
}};
constexpr std::array<std::pair<const char*, employee_script::call_mode>, 3> call_words{{
    {"ring", employee_script::call_mode::ring},
    {"accept", employee_script::call_mode::accept},
    {"decline", employee_script::call_mode::decline},
}};

std::optional<std::chrono::milliseconds> delay_of(const json& value) {
  if (!value.is_number_integer()) return std::nullopt;
  auto n = value.get<std::int64_t>();
  // Only integers from 0 to 3,600,000 inclusive pass, so 1.5 and -1 are both refused.
  if (n < 0 || n > max_delay_ms) return std::nullopt;
  return std::chrono::milliseconds{n};
}
}  // namespace

std::expected<employee_script, std::string> read_employee_script(const json& body) {
  employee_script s;
  // A null body yields the default script.
  if (body.is_null()) return s;
  if (!body.is_object()) return std::unexpected("The script must be a JSON object.");
  for (const auto& [key, value] : body.items()) {
    if (key == "chat") {
      auto m = word_of(value, chat_words);
      if (!m) return std::unexpected("\"chat\" must be \"echo\", \"silent\" or \"refuse\".");
      s.chat = *m;
    } else if (key == "refusal") {
      if (!value.is_string() || value.get<std::string>().empty())
        return std::unexpected("\"refusal\" must be a text that is not empty.");
      s.refusal = value.get<std::string>();
    } else if (key == "replies") {
      if (!value.is_array()) return std::unexpected("\"replies\" must be a list of texts.");
      for (const auto& r : value) {
        // A single empty or non-text element rejects the whole script.
        if (!r.is_string() || r.get<std::string>().empty())
          return std::unexpected("\"replies\" must be a list of texts that are not empty.");
        s.replies.push_back(r.get<std::string>());
      }
    } else if (key == "replyDelayMs" || key == "callDelayMs") {
      // Both delay keys share one check, and the error message names whichever key failed.
      auto d = delay_of(value);
      if (!d)
        return std::unexpected("\"" + key + "\" must be a whole number of milliseconds from 0 to 3600000.");
      (key == "replyDelayMs" ? s.reply_delay : s.call_delay) = *d;
    } else if (key == "call") {
      auto m = word_of(value, call_words);
      if (!m) return std::unexpected("\"call\" must be \"ring\", \"accept\" or \"decline\".");
      s.call = *m;
    } else {
      // Any other key is an error rather than being ignored, so a misspelt member is reported.
      return std::unexpected("\"" + key +
                             "\" is not a member of the script (chat, refusal, replies, replyDelayMs, call, "
                             "callDelayMs).");
    }
  }
  return s;
}

json to_json(const employee_script& s) {
  return json{{"chat", name_of(s.chat, chat_words)},
              {"refusal", s.refusal},
              {"replies", s.replies},
              {"replyDelayMs", s.reply_delay.count()},
              {"call", name_of(s.call, call_words)},
              {"callDelayMs", s.call_delay.count()}};
}
}  // namespace vt::demo
