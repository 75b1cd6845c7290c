#pragma once
// Viewing sessions: one administrator's authorised live view of one machine, from
// its ticket to its end. Only the hash of a ticket's token is kept. The store
// decides; the viewing service acts (agent, hub, timers, audit). Thread-safe
// through one mutex; times are the steady clock's, as the service's timers are.
#include "config/stream_quality.hpp"

#include <nlohmann/json.hpp>

#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace vt::demo {

struct viewing_permissions {
  bool audio = true;
  bool remote_control = true;
  bool two_way_chat = true;
  bool microphone = true;
};

// How long each stage may last before the service ends the session itself.
struct viewing_timing {
  std::chrono::milliseconds join_window{60'000};     // an issued ticket not joined by then expires
  std::chrono::milliseconds replaced_grace{10'000};  // an older session of the same viewer and machine
  std::chrono::milliseconds lost_grace{30'000};      // a viewing connection gone without a stop
};

struct viewing_session {
  using time_point = std::chrono::steady_clock::time_point;

  std::string id;
  std::string owner;  // the administrator's subject
  std::string owner_address;
  std::string vm_id;
  std::string machine_name;
  std::string display_id;
  int display_index = 0;
  stream_quality quality;
  viewing_permissions permissions;
  std::string token_hash;
  time_point token_expires{};
  std::chrono::system_clock::time_point created{};

  std::string state = "issued";              // issued, joined, disconnected, ended
  std::optional<std::string> connection_id;  // the viewing connection bound now
  bool ever_joined = false;
  std::optional<time_point> ends_at;  // the service ends it then, for `ending`
  std::string ending;                 // NeverJoined, Replaced, ConnectionLost
  std::optional<std::string> stop_reason;
  std::vector<std::string> stops;  // the reason of every stop call, repeats included
  std::vector<nlohmann::json> events;

  bool live() const { return state != "ended"; }
};

nlohmann::json to_json(const viewing_session& s);

// What a session's end leaves for the service to do.
struct ended_session {
  viewing_session session;                   // as it was when it ended
  std::optional<std::string> connection_id;  // still there to hear "SessionEnded"
};

class viewing_store {
public:
  using time_point = viewing_session::time_point;

  void reset();

  viewing_timing timing() const;
  void set_timing(viewing_timing t);

  viewing_permissions permissions_of(const std::string& vm_id) const;
  void set_permissions(const std::string& vm_id, viewing_permissions p);
  // The ticket's ICE servers: a list, or nullopt to leave the member out.
  std::optional<nlohmann::json> ice_servers() const;
  void set_ice_servers(std::optional<nlohmann::json> servers);
  void set_default_ice_servers(nlohmann::json servers);

  struct issued {
    viewing_session session;
    std::vector<std::string> replaced;  // older live sessions of the viewer on the machine, now ending
  };
  // Stores a new session (id, owner, machine, display, quality, permissions and
  // token hash filled in by the caller); its join window and the replacements'
  // grace periods start at `now`.
  issued issue(viewing_session draft, time_point now);

  enum class refusal {
    unknown,
    other_owner,
    bad_token,
    ended,
    expired,
    already_joined,
    no_previous,
    refused
  };
  // The ticket's token binds `connection_id` to the session.
  std::optional<refusal> join(const std::string& sid, const std::string& token_hash,
                              const std::string& subject, const std::string& connection_id, time_point now);
  // Binds a reconnected connection of the same administrator to a live session it had joined.
  std::optional<refusal> rejoin(const std::string& sid, const std::string& subject,
                                const std::string& connection_id);
  void refuse_next_rejoin();

  // The session `connection_id` is bound to, when it is `sid` and live.
  std::optional<viewing_session> bound(const std::string& sid, const std::string& connection_id) const;
  // The connection went away: its session, if any, waits for a rejoin until its grace ends.
  std::optional<viewing_session> connection_left(const std::string& connection_id, time_point now);

  std::optional<viewing_session> find(const std::string& sid) const;

  enum class stop_result { unknown, other_owner, stopped, already_ended };
  struct stop_outcome {
    stop_result result;
    std::optional<ended_session> ended;
  };
  // The owner's stop call: counted every time, ends the session the first time.
  stop_outcome stop(const std::string& sid, const std::string& subject, const std::string& reason);
  // The service ends a live session itself; nullopt when it had already ended.
  std::optional<ended_session> end(const std::string& sid, const std::string& reason);
  // The reason a live session's deadline passed, else nullopt.
  std::optional<std::string> due(const std::string& sid, time_point now) const;

  enum class owned_result { unknown, other_owner, ended, ok };
  owned_result add_event(const std::string& sid, const std::string& subject, nlohmann::json event);
  // Replaces the quality; the previous one in `previous`.
  owned_result set_quality(const std::string& sid, const std::string& subject, const stream_quality& q,
                           stream_quality* previous = nullptr);

  // Live sessions of a machine, and how many administrators they belong to.
  std::vector<std::string> live_on(const std::string& vm_id) const;
  int viewers_of(const std::string& vm_id) const;
  std::vector<std::string> live_connections() const;
  std::vector<viewing_session> all() const;

private:
  mutable std::mutex m_mutex;
  viewing_timing m_timing;
  std::map<std::string, viewing_permissions> m_permissions;
  nlohmann::json m_default_ice = nlohmann::json::array();
  std::optional<nlohmann::json> m_ice = nlohmann::json::array();
  bool m_refuse_rejoin = false;
  std::map<std::string, viewing_session> m_sessions;
  std::vector<std::string> m_order;  // ids in the order issued
};

// The text each refusal reaches the console with.
std::string refusal_text(viewing_store::refusal r);
}  // namespace vt::demo
