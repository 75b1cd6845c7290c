// The viewing connection's methods: "JoinViewingSession" binds a connection to a
// session with its ticket, "RejoinViewingSession" binds a reconnected one, and the
// console's offer and candidates go to the machine's agent. The chat and the voice
// call of a joined session are in viewing_conversation.cpp.
#include "auth/crypto.hpp"
#include "hub/viewing_service.hpp"

namespace vt::demo {
using json = nlohmann::json;

namespace {

// An empty argument list passes; the handlers rely on this check before calling get<std::string>
// on any argument.
bool texts(const hub_call& c) {
  for (const auto& a : c.arguments)
    if (!a.is_string()) return false;
  return true;
}
}  // namespace

std::expected<viewing_session, hub_method_error> viewing_service::joined(const hub_call& c) const {
  if (!texts(c)) return std::unexpected(hub_method_error{"The viewing session id must be a text."});
  // The session must be bound to this very connection; another connection naming the same id is
  // refused.
  auto s = m_state.viewing.bound(c.arguments[0].get<std::string>(), c.connection_id);
  if (!s) return std::unexpected(hub_method_error{"This connection has not joined that viewing session."});
  return *s;
}

void viewing_service::add_hub_methods(hub_method_table& table) {
  auto weak = weak_from_this();
  // Reduces joined to the session id for the signalling methods, with the same refusals.
  auto session_of = [weak](const hub_call& c) -> std::expected<std::string, hub_method_error> {
    auto self = weak.lock();
    if (!self) return std::unexpected(hub_method_error{"The service is shutting down."});
    auto s = self->joined(c);
    if (!s) return std::unexpected(s.error());
    return s->id;
  };

  table.add("JoinViewingSession", 2, [weak](const hub_call& c) -> hub_method_result {
    // Checked before the weak lock, so malformed calls are refused even while the service is
    // shutting down.
    if (!texts(c)) return refused("The viewing session id and the ticket token must be texts.");
    auto self = weak.lock();
    if (!self) return refused("The service is shutting down.");
    auto sid = c.arguments[0].get<std::string>();
    // The token is compared by its SHA-256 hex, the same form issue stores, so the plain token
    // never reaches the store.
    auto why = self->store().join(sid, sha256_hex(c.arguments[1].get<std::string>()), c.caller.subject,
                                  c.connection_id, std::chrono::steady_clock::now());
    // join yields a reason only when it refuses; none means the connection is now bound.
    if (why) return refused(refusal_text(*why));
    if (auto s = self->store().find(sid))
      self->audit(*s, "StreamStarted", "Success", "quality=" + s->quality.profile);
    return json();
  });

  table.add("RejoinViewingSession", 1, [weak](const hub_call& c) -> hub_method_result {
    if (!texts(c)) return refused("The viewing session id must be a text.");
    auto self = weak.lock();
    if (!self) return refused("The service is shutting down.");
    // No token here: the store decides from the caller's subject and this connection.
    if (auto why = self->store().rejoin(c.arguments[0].get<std::string>(), c.caller.subject, c.connection_id))
      return refused(refusal_text(*why));
    return json();
  });

  table.add("SendOffer", 2, [weak, session_of](const hub_call& c) -> hub_method_result {
    auto sid = session_of(c);
    if (!sid) return std::unexpected(sid.error());
    auto self = weak.lock();
    // The agent is optional, so without one signalling is refused after the session check.
    if (!self || !self->agent()) return refused("The VM's agent is not reachable.");
    self->agent()->offer(*sid, c.arguments[1].get<std::string>());
    return json();
  });

  table.add("SendIceCandidateToAgent", 2, [weak, session_of](const hub_call& c) -> hub_method_result {
    auto sid = session_of(c);
    if (!sid) return std::unexpected(sid.error());
    // Parsing without exceptions turns malformed text into a discarded value; "[1]" parses but is
    // refused for not being an object.
    auto candidate = json::parse(c.arguments[1].get<std::string>(), nullptr, false);
    if (candidate.is_discarded() || !candidate.is_object())
      return refused("The candidate must be the JSON text of an object.");
    auto self = weak.lock();
    if (!self || !self->agent()) return refused("The VM's agent is not reachable.");
    self->agent()->remote_candidate(*sid, candidate);
    return json();
  });

  add_conversation_methods(table);
}
}  // namespace vt::demo
