#pragma once
// How the stand-in's scripted employee behaves in a live view's chat and voice
// call, as test control sets it. Every member has a default, so a script read from
// a body that leaves members out behaves like a fresh one there.
#include <nlohmann/json.hpp>

#include <chrono>
#include <expected>
#include <string>
#include <vector>

namespace vt::demo {

struct employee_script {
  enum class chat_mode { echo, silent, refuse };
  enum class call_mode { ring, accept, decline };

  chat_mode chat = chat_mode::echo;
  std::string refusal = "The employee's chat window is closed.";
  std::vector<std::string> replies;  // answered in turn, one per message, before echoing
  std::chrono::milliseconds reply_delay{0};
  call_mode call = call_mode::ring;
  std::chrono::milliseconds call_delay{0};
};

// The script a test-control body asks for, or the text of its first bad member.
std::expected<employee_script, std::string> read_employee_script(const nlohmann::json& body);
nlohmann::json to_json(const employee_script& s);
}  // namespace vt::demo
