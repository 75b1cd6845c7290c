#pragma once
// The stand-in's scripted employee at the other end of a live view: what was said in
// each session's chat, and each session's voice call from ringing to its end. The
// desk decides; the viewing service sends the events, runs the delays and audits.
// Thread-safe through one mutex; records stay readable after a session ends, until
// reset.
#include "hub/employee_script.hpp"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vt::demo {

enum class employee_call_action { accept, decline, end, mute, unmute };
std::optional<employee_call_action> employee_call_action_of(std::string_view word);

class employee_desk {
public:
  enum class call_state { idle, ringing, connected };

  struct chat_line {
    bool from_employee = false;
    std::string text;
    std::int64_t at_ms = 0;  // Unix time
  };
  struct call_record {
    std::int64_t started_ms = 0;
    std::optional<std::string> ended;  // how: cancelled, declined, ended-by-employee, ...
  };

  // What the employee does about an accepted message: a reply (none when silent) after a delay.
  struct chat_answer {
    std::optional<std::string> reply;
    std::chrono::milliseconds delay{0};
  };
  // A call that now rings: its number within the session, and what the script does next.
  struct ringing_call {
    std::size_t number = 0;
    employee_script::call_mode then = employee_script::call_mode::ring;
    std::chrono::milliseconds delay{0};
  };
  // The event a call change sends to the console, and how the call ended if it did.
  struct call_change {
    std::string event;
    nlohmann::json arguments = nlohmann::json::array();
    std::optional<std::string> ended;
  };

  employee_script script() const;
  void set_script(employee_script s);
  void reset();

  // The administrator's message: the script's refusal text, or its answer. An
  // accepted message joins the transcript.
  std::expected<chat_answer, std::string> operator_wrote(const std::string& sid, const std::string& text);
  void employee_wrote(const std::string& sid, const std::string& text);

  // The administrator rings: refused while a call rings or is on.
  std::expected<ringing_call, std::string> ring(const std::string& sid);
  // The administrator cancels or hangs up: how the call ended, nullopt when there was none.
  std::optional<std::string> operator_ended(const std::string& sid);
  // The employee acts on the call; `only_call` limits a scripted act to the call it was
  // planned for. The refusal text when the call is not in the state the act needs.
  std::expected<call_change, std::string> employee_acts(const std::string& sid, employee_call_action action,
                                                        std::optional<std::size_t> only_call = std::nullopt);
  // The session ended: its call goes idle; how the call ended, nullopt when there was none.
  std::optional<std::string> session_ended(const std::string& sid);

  call_state call_of(const std::string& sid) const;
  // {chat: [{from, text, atMs}], call, muted, calls: [{startedMs, ended}]}
  nlohmann::json record(const std::string& sid) const;

private:
  struct session_desk {
    std::vector<chat_line> chat;
    call_state call = call_state::idle;
    bool muted = false;
    std::vector<call_record> calls;
  };
  std::optional<std::string> end_call_locked(session_desk& d, const char* how);

  mutable std::mutex m_mutex;
  employee_script m_script;
  std::size_t m_replies_used = 0;  // of the script's replies, across sessions
  std::map<std::string, session_desk> m_sessions;
};
}  // namespace vt::demo
