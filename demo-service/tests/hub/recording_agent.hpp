/*
 * Stands in for the viewing agent in hub tests. Each override appends a one-line text to `calls`,
 * such as "offer s1 <sdp>" or "quality s1 1280x720@30". `open` also keeps the spec and the outbox
 * under the session id. Tests count these lines by prefix and use a kept outbox to answer as the
 * agent would.
 */
#pragma once
// A viewing agent that records what the service asks of it; a test answers, sends
// candidates or ends a session through the outbox the service handed over.
#include "agent/viewing_agent.hpp"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace vt::demo::testing {

class recording_agent : public viewing_agent {
public:
  void open(const agent_session_spec& spec, std::shared_ptr<agent_outbox> outbox) override {
    std::lock_guard lock{m_mutex};
    calls.push_back("open " + spec.session_id);
    // A second open with the same session id replaces the stored spec and outbox instead of adding
    // another.
    specs[spec.session_id] = spec;
    outboxes[spec.session_id] = std::move(outbox);
  }
  void offer(const std::string& sid, const std::string& sdp) override {
    std::lock_guard lock{m_mutex};
    calls.push_back("offer " + sid + " " + sdp);
  }
  void remote_candidate(const std::string& sid, const nlohmann::json& candidate) override {
    std::lock_guard lock{m_mutex};
    calls.push_back("candidate " + sid + " " + candidate.dump());
  }
  void change_quality(const std::string& sid, int w, int h, int fps) override {
    std::lock_guard lock{m_mutex};
    calls.push_back("quality " + sid + " " + std::to_string(w) + "x" + std::to_string(h) + "@" +
                    std::to_string(fps));
  }
  void close(const std::string& sid) override {
    std::lock_guard lock{m_mutex};
    calls.push_back("close " + sid);
    closed.push_back(sid);
  }
  nlohmann::json record(const std::string& sid) const override {
    std::lock_guard lock{m_mutex};
    // An unknown id yields JSON null. A known one still reports "open" after close, because close
    // leaves `specs` untouched.
    if (!specs.contains(sid)) return nullptr;
    return {{"sessionId", sid}, {"state", "open"}, {"fps", specs.at(sid).target_fps}};
  }

  std::size_t count(const std::string& prefix) const {
    std::lock_guard lock{m_mutex};
    std::size_t n = 0;
    // A prefix such as "offer " counts offers across all sessions, while "close s1" narrows the
    // count to one session.
    for (const auto& c : calls) n += c.starts_with(prefix) ? 1 : 0;
    return n;
  }
  // `at` throws std::out_of_range for a session that was never opened.
  agent_outbox& outbox(const std::string& sid) { return *outboxes.at(sid); }

  std::vector<std::string> calls;
  std::vector<std::string> closed;
  std::map<std::string, agent_session_spec> specs;
  std::map<std::string, std::shared_ptr<agent_outbox>> outboxes;

private:
  mutable std::mutex m_mutex;
};
}  // namespace vt::demo::testing
