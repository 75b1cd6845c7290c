/*
 * Holds the scripted employee's side of each live-view session: a transcript of chat lines, the
 * call state with its mute flag, and one record per call. Each public entry point takes the one
 * mutex. end_call_locked expects the caller to hold it, and it is the one path that returns a call
 * to idle and writes how the call ended. ring creates the session on first use and starts a call
 * record, while operator_ended, employee_acts and session_ended close the call, each with its own
 * wording. The script is shared by all sessions, and so is the count of its replies already given.
 */
#include "hub/employee_desk.hpp"

namespace vt::demo {
using json = nlohmann::json;

namespace {
// Wall-clock milliseconds since the Unix epoch, stamped on chat lines and call records.
std::int64_t now_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

const char* word_of(employee_desk::call_state s) {
  switch (s) {
  case employee_desk::call_state::ringing:
    return "ringing";
  case employee_desk::call_state::connected:
    return "connected";
  case employee_desk::call_state::idle:
    break;
  }
  return "idle";
}
}  // namespace

std::optional<employee_call_action> employee_call_action_of(std::string_view word) {
  if (word == "accept") return employee_call_action::accept;
  if (word == "decline") return employee_call_action::decline;
  if (word == "end") return employee_call_action::end;
  if (word == "mute") return employee_call_action::mute;
  if (word == "unmute") return employee_call_action::unmute;
  return std::nullopt;
}

employee_script employee_desk::script() const {
  std::lock_guard lock{m_mutex};
  return m_script;
}

void employee_desk::set_script(employee_script s) {
  std::lock_guard lock{m_mutex};
  m_script = std::move(s);
  // A new script gives its replies from the first one again; sessions and their transcripts stay.
  m_replies_used = 0;
}

void employee_desk::reset() {
  std::lock_guard lock{m_mutex};
  m_script = {};
  m_replies_used = 0;
  m_sessions.clear();
}

std::expected<employee_desk::chat_answer, std::string>
employee_desk::operator_wrote(const std::string& sid, const std::string& text) {
  std::lock_guard lock{m_mutex};
  // A refusal returns before the message is recorded, so refused messages never join the
  // transcript.
  if (m_script.chat == employee_script::chat_mode::refuse) return std::unexpected(m_script.refusal);
  m_sessions[sid].chat.push_back({false, text, now_ms()});
  chat_answer a;
  a.delay = m_script.reply_delay;
  if (m_script.chat == employee_script::chat_mode::silent) return a;
  // Replies are given in turn across all sessions, then echoed. With replies "Hi" and "Bye", three
  // messages get "Hi", "Bye", and "Received: " followed by the third text.
  if (m_replies_used < m_script.replies.size())
    a.reply = m_script.replies[m_replies_used++];
  else
    a.reply = "Received: " + text;
  return a;
}

void employee_desk::employee_wrote(const std::string& sid, const std::string& text) {
  std::lock_guard lock{m_mutex};
  m_sessions[sid].chat.push_back({true, text, now_ms()});
}

std::expected<employee_desk::ringing_call, std::string> employee_desk::ring(const std::string& sid) {
  std::lock_guard lock{m_mutex};
  auto& d = m_sessions[sid];
  // operator[] creates the session on its first ring. A call that is ringing or connected refuses
  // a second one.
  if (d.call != call_state::idle) return std::unexpected("A call is already in progress.");
  d.call = call_state::ringing;
  d.muted = false;
  d.calls.push_back({now_ms(), std::nullopt});
  // The number is the call's index in the session's records, 0 for its first call, which
  // employee_acts compares with only_call.
  return ringing_call{d.calls.size() - 1, m_script.call, m_script.call_delay};
}

std::optional<std::string> employee_desk::end_call_locked(session_desk& d, const char* how) {
  if (d.call == call_state::idle) return std::nullopt;
  d.call = call_state::idle;
  d.muted = false;
  // Marks only the latest call record, which is the one ring started.
  if (!d.calls.empty()) d.calls.back().ended = how;
  return std::string{how};
}

std::optional<std::string> employee_desk::operator_ended(const std::string& sid) {
  std::lock_guard lock{m_mutex};
  auto it = m_sessions.find(sid);
  if (it == m_sessions.end()) return std::nullopt;
  return end_call_locked(it->second,
                         it->second.call == call_state::ringing ? "cancelled" : "ended-by-operator");
}

std::expected<employee_desk::call_change, std::string>
employee_desk::employee_acts(const std::string& sid, employee_call_action action,
                             std::optional<std::size_t> only_call) {
  std::lock_guard lock{m_mutex};
  auto it = m_sessions.find(sid);
  auto state = it == m_sessions.end() ? call_state::idle : it->second.call;
  bool needs_ringing = action == employee_call_action::accept || action == employee_call_action::decline;
  if (needs_ringing && state != call_state::ringing) return std::unexpected("No call is ringing.");
  if (!needs_ringing && state != call_state::connected) return std::unexpected("No call is connected.");
  // The state checks above reject a missing session as idle, so it points at an existing entry
  // here.
  auto& d = it->second;
  // A scripted act planned for call 0 is refused once a second call has rung, since 0 + 1 no
  // longer equals the two records.
  if (only_call && *only_call + 1 != d.calls.size()) return std::unexpected("That call is over.");

  call_change c;
  switch (action) {
  case employee_call_action::accept:
    d.call = call_state::connected;
    c.event = "MicCallAccepted";
    break;
  case employee_call_action::decline:
    c.event = "MicCallDeclined";
    c.ended = end_call_locked(d, "declined");
    break;
  case employee_call_action::end:
    c.event = "MicCallEnded";
    c.ended = end_call_locked(d, "ended-by-employee");
    break;
  case employee_call_action::mute:
  case employee_call_action::unmute:
    d.muted = action == employee_call_action::mute;
    c.event = "MicCallMuteChanged";
    c.arguments = json::array({nullptr, d.muted});  // the service names the employee
    break;
  }
  return c;
}

std::optional<std::string> employee_desk::session_ended(const std::string& sid) {
  std::lock_guard lock{m_mutex};
  auto it = m_sessions.find(sid);
  if (it == m_sessions.end()) return std::nullopt;
  return end_call_locked(it->second, "session-ended");
}

employee_desk::call_state employee_desk::call_of(const std::string& sid) const {
  std::lock_guard lock{m_mutex};
  auto it = m_sessions.find(sid);
  return it == m_sessions.end() ? call_state::idle : it->second.call;
}

json employee_desk::record(const std::string& sid) const {
  std::lock_guard lock{m_mutex};
  json chat = json::array();
  json calls = json::array();
  auto it = m_sessions.find(sid);
  // An unknown session reads as idle with no chat or calls, in the same shape as a known one.
  if (it == m_sessions.end())
    return json{{"chat", chat}, {"call", "idle"}, {"muted", false}, {"calls", calls}};
  const auto& d = it->second;
  for (const auto& l : d.chat)
    chat.push_back(
        {{"from", l.from_employee ? "employee" : "operator"}, {"text", l.text}, {"atMs", l.at_ms}});
  for (const auto& c : d.calls)
    calls.push_back({{"startedMs", c.started_ms}, {"ended", c.ended ? json(*c.ended) : json()}});
  return json{{"chat", chat}, {"call", word_of(d.call)}, {"muted", d.muted}, {"calls", calls}};
}
}  // namespace vt::demo
