#pragma once
// Everything the hub's connections share: pending negotiations, open connections,
// their groups, and broadcasting. Thread-safe; records are sent after the lock is
// released, so a slow or closing session never blocks the others.
#include "hub/hub_methods.hpp"

#include <nlohmann/json.hpp>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace vt::demo {

// The state's view of one open connection; implemented by the WebSocket session.
class hub_peer {
public:
  virtual ~hub_peer() = default;
  virtual const std::string& connection_id() const = 0;
  // Queues one record; callable from any thread.
  virtual void send(std::shared_ptr<const std::string> record) = 0;
  // Drops the connection without a close message, as a network failure would.
  virtual void abort() = 0;
};

// Administrators' connections join this group and receive the fleet's status events.
inline constexpr std::string_view hub_status_group = "status";

bool is_administrator_role(std::string_view role);

class hub_state {
public:
  using clock = std::chrono::steady_clock;

  explicit hub_state(std::chrono::seconds negotiation_lifetime = std::chrono::seconds{60});

  struct negotiation {
    std::string connection_id;
    std::string connection_token;
  };
  // Reserves a connection for `user`; the token is single-use and short-lived.
  negotiation negotiate(const hub_principal& user, clock::time_point now);

  enum class claim_error { unknown_token, other_user };
  struct claimed {
    std::string connection_id;
    hub_principal user;
  };
  // Takes a negotiated token for the connecting user (same subject as at negotiation).
  std::optional<claimed> claim(std::string_view token, std::string_view subject, clock::time_point now,
                               claim_error* error = nullptr);

  // An open connection after its handshake; administrators join the status group.
  void join(const std::shared_ptr<hub_peer>& peer, const hub_principal& user);
  void leave(const std::string& connection_id);
  void add_to_group(const std::string& connection_id, const std::string& group);
  void remove_from_group(const std::string& connection_id, const std::string& group);

  // Sends one invocation to one connection; false when it is not open.
  bool send_to(const std::string& connection_id, std::string_view target, const nlohmann::json& arguments);
  // Drops one connection as a network failure would; false when it is not open.
  bool abort(const std::string& connection_id);
  // Told (after the lock is released) of every connection that leaves. Set before
  // connections open; the listener must not call back into leave.
  void on_leave(std::function<void(const std::string& connection_id)> listener);

  // Sends one invocation to every connection of the group; returns how many got it.
  std::size_t broadcast(std::string_view group, std::string_view target, const nlohmann::json& arguments);
  // Aborts every open connection; returns how many.
  std::size_t drop_all();

  // While refusing, negotiations and connects are turned away (a test makes
  // reconnection fail this way).
  void refuse_until(clock::time_point until);
  bool refusing(clock::time_point now) const;

  std::size_t connection_count() const;
  std::size_t group_size(std::string_view group) const;

private:
  struct pending {
    std::string connection_id;
    hub_principal user;
    clock::time_point expires;
  };
  std::vector<std::shared_ptr<hub_peer>> live_peers_locked(const std::set<std::string>* only) const;
  void purge_locked(clock::time_point now);

  mutable std::mutex m_mutex;
  std::chrono::seconds m_negotiation_lifetime;
  std::map<std::string, pending, std::less<>> m_pending;  // by connection token
  std::map<std::string, std::weak_ptr<hub_peer>> m_peers;
  std::map<std::string, std::set<std::string>, std::less<>> m_groups;
  clock::time_point m_refuse_until{};
  std::function<void(const std::string&)> m_on_leave;
};

// Random identifiers for connection ids and tokens (URL-safe, 128 bits).
std::string hub_random_id();

}  // namespace vt::demo
