// The chat and the voice call of a joined viewing session, between the console and
// the scripted employee: "SendChatToAgent", "StartMicCall" and "EndMicCall" from the
// console, "ChatMessage" and the "MicCall*" events back. What the employee sends in
// answer to a call is posted onto the strand, so it reaches the console after the
// call's own completion.
#include "http/character_count.hpp"
#include "http/trimmed.hpp"
#include "hub/viewing_service.hpp"

namespace vt::demo {
namespace net = boost::asio;
using json = nlohmann::json;

namespace {
// Counted on the trimmed text with count_characters, not in bytes; the refusal text below repeats
// this bound.
constexpr std::size_t max_chat_characters = 2000;

// A method of the session the calling connection joined.
template <class F> hub_method_handler on_joined_session(std::weak_ptr<viewing_service> weak, F answer) {
  // Holding only a weak reference, the table does not keep the service alive; once it is gone
  // every call is refused.
  return [weak, answer](const hub_call& c) -> hub_method_result {
    auto self = weak.lock();
    if (!self) return refused("The service is shutting down.");
    // joined refuses unless every argument is a text and this connection is bound to the session
    // named by the first; its error passes on unchanged.
    auto s = self->joined(c);
    if (!s) return std::unexpected(s.error());
    return answer(*self, *s, c);
  };
}
}  // namespace

void viewing_service::add_conversation_methods(hub_method_table& table) {
  auto weak = weak_from_this();

  table.add(
      "SendChatToAgent", 2,
      on_joined_session(
          weak, [](viewing_service& self, const viewing_session& s, const hub_call& c) -> hub_method_result {
            // Tickets carry the machine's flags; the session keeps what its ticket said.
            if (!s.permissions.two_way_chat)
              return refused("chat_not_permitted: Two-way chat is not permitted for this session.");
            // Trimmed before counting, so a message of only spaces counts as empty.
            auto text = trim_spaces(c.arguments[1].get<std::string>());
            auto length = count_characters(text);
            // A failed count, zero characters or more than 2000 are refused alike: "  hi  "
            // becomes "hi", length 2, and passes.
            if (!length || *length < 1 || *length > max_chat_characters)
              return refused("The message must be 1 to 2000 characters.");
            // The desk records the message and may return a scripted reply with its delay.
            auto answer = self.m_desk.operator_wrote(s.id, text);
            if (!answer) return refused(answer.error());
            // Only the length is audited, never the text.
            self.audit(s, "ChatMessageSent", "Success", "length=" + std::to_string(*length));
            // Through later, even a zero delay lets ChatMessage reach the console only after this
            // method's own result.
            if (answer->reply)
              self.later(s.id, answer->delay, [sid = s.id, reply = *answer->reply](viewing_service& v) {
                v.employee_says(sid, reply);
              });
            return json();
          }));

  table.add(
      "StartMicCall", 1,
      on_joined_session(
          weak, [](viewing_service& self, const viewing_session& s, const hub_call&) -> hub_method_result {
            if (!s.permissions.microphone)
              return refused(
                  "microphone_not_permitted: The employee's policy does not permit a microphone call.");
            auto call = self.m_desk.ring(s.id);
            if (!call) return refused(call.error());
            self.audit(s, "MicCallStarted", "Success", std::nullopt);
            // In ring mode nothing is scheduled; otherwise the act carries the call's number, so
            // it touches only that call even if another has started by then.
            if (call->then != employee_script::call_mode::ring) {
              auto action = call->then == employee_script::call_mode::accept ? employee_call_action::accept
                                                                             : employee_call_action::decline;
              self.later(s.id, call->delay, [sid = s.id, action, n = call->number](viewing_service& v) {
                // Refused when the console cancelled meanwhile: the script has nothing left to do.
                (void)v.employee_call(sid, action, n);
              });
            }
            return json();
          }));

  table.add(
      "EndMicCall", 1,
      on_joined_session(
          weak, [](viewing_service& self, const viewing_session& s, const hub_call&) -> hub_method_result {
            // The console went idle already: nothing is sent back, and ending no call is fine.
            if (auto how = self.m_desk.operator_ended(s.id)) self.call_ended(s.id, *how);
            return json();
          }));
}

bool viewing_service::employee_says(const std::string& sid, const std::string& text) {
  auto s = store().find(sid);
  // A session that is gone or not live gets nothing, and the desk records nothing.
  if (!s || !s->live()) return false;
  m_desk.employee_wrote(sid, text);
  to_console(*s, "ChatMessage", json::array({text}));
  return true;
}

std::expected<void, std::string> viewing_service::employee_call(const std::string& sid,
                                                                employee_call_action action,
                                                                std::optional<std::size_t> only_call) {
  auto s = store().find(sid);
  if (!s || !s->live()) return std::unexpected("No live viewing session has this id.");
  auto change = m_desk.employee_acts(sid, action, only_call);
  if (!change) return std::unexpected(change.error());
  // For a mute change the first argument becomes the employee's name from the fleet, or the
  // machine id when the machine is unknown or its name empty.
  if (change->event == "MicCallMuteChanged") {
    auto vm = m_state.fleet.get(s->vm_id);
    change->arguments[0] = vm && !vm->employee_name.empty() ? vm->employee_name : s->vm_id;
  }
  to_console(*s, change->event, change->arguments);
  if (change->ended) call_ended(sid, *change->ended);
  return {};
}

void viewing_service::call_ended(const std::string& sid, const std::string& how) {
  // Audited only while the store still has the session; live is not required.
  if (auto s = store().find(sid)) audit(*s, "MicCallEnded", "Success", "how=" + how);
}

void viewing_service::to_console(const viewing_session& s, std::string_view target, const json& arguments) {
  // Dropped without error when the session is not live or has no bound connection.
  if (s.live() && s.connection_id) m_hub->send_to(*s.connection_id, target, arguments);
}

void viewing_service::later(const std::string& sid, std::chrono::milliseconds delay,
                            std::function<void(viewing_service&)> act) {
  net::post(m_strand, [weak = weak_from_this(), sid, delay, act = std::move(act)]() mutable {
    auto self = weak.lock();
    if (!self) return;
    // Even with no delay, act runs inside this posted handler, after the calling method has
    // returned.
    if (delay.count() <= 0) return act(*self);
    auto timer = std::make_shared<net::steady_timer>(self->m_strand, delay);
    // Listed under its session so finish and reset can cancel it; the copy in the wait handler
    // keeps the timer alive until it completes.
    self->m_employee_timers[sid].push_back(timer);
    timer->async_wait([weak, sid, timer, act = std::move(act)](boost::system::error_code ec) {
      // A timer cancelled by finish or reset completes with an error, and act is dropped.
      if (ec) return;
      auto self = weak.lock();
      if (!self) return;
      if (auto it = self->m_employee_timers.find(sid); it != self->m_employee_timers.end()) {
        // The fired timer removes itself, and an empty list is erased so the map holds only
        // sessions with pending acts.
        std::erase(it->second, timer);
        if (it->second.empty()) self->m_employee_timers.erase(it);
      }
      act(*self);
    });
  });
}
}  // namespace vt::demo
