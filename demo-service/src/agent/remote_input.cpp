/*
 * Turns the console's input messages, one JSON object each, into typed events and folds them into
 * the state the picture shows. read_input_message checks a message's fields against its "type" and
 * returns null for anything unusable. input_event::to_json writes back only the fields that type
 * carries. input_effect::apply moves the pointer on pointer events and edits the typed text on
 * keydown, trimming the text from the front to stay within a byte limit.
 */
#include "agent/remote_input.hpp"

#include <algorithm>
#include <cmath>

namespace vt::demo::agent {
namespace {

// Counted in UTF-8 bytes of typed_text, not in characters.
constexpr std::size_t typed_text_limit = 4000;

// True only when the field is present, numeric and finite; a missing field, a string or a
// non-finite number all fail.
bool finite_number(const nlohmann::json& msg, const char* field) {
  auto it = msg.find(field);
  return it != msg.end() && it->is_number() && std::isfinite(it->get<double>());
}

// Counts UTF-8 code points by counting the bytes that are not continuation bytes (10xxxxxx). For
// example "é" is two bytes with one lead byte, so 1, and "Tab" gives 3.
std::size_t code_points(std::string_view s) {
  return static_cast<std::size_t>(std::count_if(
      s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

}  // namespace

nlohmann::json input_event::to_json() const {
  // Only the fields that belong to the event's type are written, so a "keyup" record holds type,
  // receivedMs and key.
  nlohmann::json j{{"type", type}, {"receivedMs", received_ms}};
  if (type == "move" || type == "down" || type == "up") {
    j["x"] = x;
    j["y"] = y;
  }
  if (type == "down" || type == "up") j["button"] = button;
  if (type == "wheel") {
    j["deltaX"] = delta_x;
    j["deltaY"] = delta_y;
  }
  if (type == "keydown" || type == "keyup") j["key"] = key;
  return j;
}

std::optional<input_event> read_input_message(std::string_view text, double received_ms) {
  // Parses without exceptions: malformed text gives a discarded value, which becomes null here.
  auto msg = nlohmann::json::parse(text, nullptr, false);
  if (msg.is_discarded() || !msg.is_object() || !msg.contains("type") || !msg["type"].is_string())
    return std::nullopt;
  input_event e;
  e.type = msg["type"].get<std::string>();
  e.received_ms = received_ms;
  if (e.type == "move" || e.type == "down" || e.type == "up") {
    if (!finite_number(msg, "x") || !finite_number(msg, "y")) return std::nullopt;
    // The pointer may leave the picture by a hair while a button is held.
    e.x = std::clamp(msg["x"].get<double>(), 0.0, 1.0);
    e.y = std::clamp(msg["y"].get<double>(), 0.0, 1.0);
    if (e.type != "move") {
      auto b = msg.find("button");
      // A button must be a non-negative integer, so 1.5 and -1 are both rejected.
      if (b == msg.end() || !b->is_number_integer() || b->get<int>() < 0) return std::nullopt;
      e.button = b->get<int>();
    }
    return e;
  }
  if (e.type == "wheel") {
    if (!finite_number(msg, "deltaX") || !finite_number(msg, "deltaY")) return std::nullopt;
    e.delta_x = msg["deltaX"].get<double>();
    e.delta_y = msg["deltaY"].get<double>();
    return e;
  }
  if (e.type == "keydown" || e.type == "keyup") {
    auto k = msg.find("key");
    // An empty key string is rejected, as is a missing or non-string one.
    if (k == msg.end() || !k->is_string() || k->get<std::string>().empty()) return std::nullopt;
    e.key = k->get<std::string>();
    return e;
  }
  // Any other type string gives null.
  return std::nullopt;
}

void input_effect::apply(const input_event& event) {
  if (event.type == "move" || event.type == "down" || event.type == "up") {
    pointer_x = event.x;
    pointer_y = event.y;
  }
  // Only keydown edits the text; keyup, wheel and pointer events stop here.
  if (event.type != "keydown") return;
  if (event.key == "Enter") {
    typed_text += '\n';
  } else if (event.key == "Backspace") {
    // Removes one whole code point by popping bytes until the lead byte has been popped, so "aé"
    // becomes "a". On empty text nothing happens.
    while (!typed_text.empty()) {
      bool lead = (static_cast<unsigned char>(typed_text.back()) & 0xC0) != 0x80;
      typed_text.pop_back();
      if (lead) break;
    }
  } else if (code_points(event.key) == 1) {
    typed_text += event.key;
  }
  // Trims from the front. cut starts at size minus limit and moves past continuation bytes so the
  // kept text begins on a lead byte. For example, a size of 4003 gives cut 3, which becomes 4 if
  // byte 3 continues a character.
  if (typed_text.size() > typed_text_limit) {
    auto cut = typed_text.size() - typed_text_limit;
    while (cut < typed_text.size() && (static_cast<unsigned char>(typed_text[cut]) & 0xC0) == 0x80) ++cut;
    typed_text.erase(0, cut);
  }
}

}  // namespace vt::demo::agent
