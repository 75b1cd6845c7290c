#pragma once
// The console's keyboard and mouse as the data channel "input" carries them: one
// JSON text per message. The agent records each event and shows its effect in
// the picture (the pointer's place, the text typed so far).
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace vt::demo::agent {

struct input_event {
  std::string type;                 // "move", "down", "up", "wheel", "keydown", "keyup"
  double x = 0, y = 0;              // fractions of the picture, pointer events
  int button = 0;                   // "down" and "up"
  double delta_x = 0, delta_y = 0;  // "wheel"
  std::string key;                  // "keydown" and "keyup"
  double received_ms = 0;           // wall clock, with fractions of a millisecond

  nlohmann::json to_json() const;
};

// Null for a message that is not one of the six kinds with its fields.
std::optional<input_event> read_input_message(std::string_view text, double received_ms);

// What the input has done to the picture so far.
struct input_effect {
  double pointer_x = 0.5, pointer_y = 0.5;
  std::string typed_text;  // UTF-8; "\n" for Enter

  void apply(const input_event& event);
};

}  // namespace vt::demo::agent
