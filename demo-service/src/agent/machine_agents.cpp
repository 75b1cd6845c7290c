/*
 * Keeps one streaming_session per session id in a mutex-guarded map, all sharing one
 * gstreamer_loop. open replaces any session with the same id, closes the old one outside the lock,
 * then prepares the new one. The other calls look the session up and forward to it; for an unknown
 * id they do nothing, and record returns null JSON. Closed sessions stay in the map so their
 * records remain readable, trimmed by forget_old_records.
 */
#include "agent/machine_agents.hpp"

#include "agent/gstreamer_loop.hpp"
#include "agent/streaming_session.hpp"

#include <deque>
#include <map>
#include <mutex>

namespace vt::demo {
namespace {

// Records of closed sessions are kept for tests and the measuring script, up to this many.
constexpr std::size_t kept_closed_sessions = 64;

class machine_agents final : public viewing_agent {
public:
  explicit machine_agents(const machine_agents_options& options) : m_loop(options.warm_up) {}

  ~machine_agents() override {
    // The sessions are moved out under the lock and closed outside it, so no close runs while
    // m_mutex is held.
    std::map<std::string, std::shared_ptr<agent::streaming_session>> sessions;
    {
      std::lock_guard lock(m_mutex);
      sessions.swap(m_sessions);
    }
    for (auto& [id, s] : sessions) s->close();
    // Let every teardown finish before the loop goes.
    m_loop.run([] {});
  }

  void open(const agent_session_spec& spec, std::shared_ptr<agent_outbox> outbox) override {
    auto session = std::make_shared<agent::streaming_session>(spec, std::move(outbox), m_loop);
    std::shared_ptr<agent::streaming_session> replaced;
    {
      std::lock_guard lock(m_mutex);
      auto& slot = m_sessions[spec.session_id];
      // The new session takes the slot, and whatever held that id before is returned for closing.
      replaced = std::exchange(slot, session);
      forget_old_records();
    }
    if (replaced) replaced->close();
    session->prepare();
  }

  void offer(const std::string& session_id, const std::string& sdp) override {
    if (auto s = find(session_id)) s->offer(sdp);
  }

  void remote_candidate(const std::string& session_id, const nlohmann::json& candidate) override {
    if (auto s = find(session_id)) s->remote_candidate(candidate);
  }

  void change_quality(const std::string& session_id, int max_width, int max_height, int target_fps) override {
    if (auto s = find(session_id)) s->change_quality(max_width, max_height, target_fps);
  }

  void close(const std::string& session_id) override {
    if (auto s = find(session_id)) s->close();
  }

  nlohmann::json record(const std::string& session_id) const override {
    auto s = find(session_id);
    return s ? s->record() : nlohmann::json();
  }

private:
  std::shared_ptr<agent::streaming_session> find(const std::string& id) const {
    std::lock_guard lock(m_mutex);
    auto it = m_sessions.find(id);
    return it == m_sessions.end() ? nullptr : it->second;
  }

  // Closed sessions are counted first, then erased in map key order until at most
  // kept_closed_sessions remain. With 66 closed, the two closed sessions with the smallest ids go.
  void forget_old_records() {
    std::size_t closed = 0;
    for (auto& [id, s] : m_sessions) closed += s->closed() ? 1 : 0;
    for (auto it = m_sessions.begin(); closed > kept_closed_sessions && it != m_sessions.end();) {
      if (it->second->closed()) {
        it = m_sessions.erase(it);
        --closed;
      } else {
        ++it;
      }
    }
  }

  agent::gstreamer_loop m_loop;  // outlives the sessions (declared first)
  mutable std::mutex m_mutex;
  std::map<std::string, std::shared_ptr<agent::streaming_session>> m_sessions;
};

}  // namespace

// Creation blocks until the loop's warm-up finishes when warm_up is true, because the loop's
// constructor waits for it.
std::shared_ptr<viewing_agent> make_machine_agents(machine_agents_options options) {
  return std::make_shared<machine_agents>(options);
}

}  // namespace vt::demo
