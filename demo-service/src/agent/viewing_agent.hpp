#pragma once
// The workstations' agents as the service's viewing sessions see them. The service
// hands each session's offer and the console's candidates to the agent of the
// machine; the agent answers through the session's outbox. The stand-in's agent is
// in-process (GStreamer's webrtcbin); tests use a recording fake.
#include <nlohmann/json.hpp>

#include <memory>
#include <string>

namespace vt::demo {

// What the agent streams for one viewing session, fixed by the session's ticket.
struct agent_session_spec {
  std::string session_id;
  std::string machine_id;    // the machine's record id
  std::string machine_name;  // drawn in the picture's taskbar
  std::string display_id;    // the display to capture; empty: the agent's own choice (the first)
  int display_index = 0;
  int source_width = 1920;  // the display's native size, from the machine's record
  int source_height = 1080;
  int max_width = 0;  // 0: the display's native size
  int max_height = 0;
  int target_fps = 30;
  bool audio_permitted = false;           // send the machine's sound; accept the console's talk audio
  bool remote_control_permitted = false;  // accept the data channel "input"
};

// How the agent talks back to the console of one session. Callable from any thread:
// the service posts each call to the viewing connection's own executor.
class agent_outbox {
public:
  virtual ~agent_outbox() = default;
  // The SDP answer to the session's offer.
  virtual void answer(std::string sdp) = 0;
  // One local candidate: {"candidate", "sdpMid", "sdpMLineIndex"}.
  virtual void ice_candidate(nlohmann::json candidate) = 0;
  // The agent's side of the session is gone (its pipeline failed, or the peer closed).
  virtual void ended(std::string reason) = 0;
};

class viewing_agent {
public:
  virtual ~viewing_agent() = default;

  // A ticket was issued: get ready to answer this session's offer.
  virtual void open(const agent_session_spec& spec, std::shared_ptr<agent_outbox> outbox) = 0;
  // The console's offer; the answer and the agent's candidates go to the outbox.
  virtual void offer(const std::string& session_id, const std::string& sdp) = 0;
  // One candidate of the console, as the console sent it (already parsed JSON).
  virtual void remote_candidate(const std::string& session_id, const nlohmann::json& candidate) = 0;
  // The service applied another quality: the picture's size and frame rate follow.
  virtual void change_quality(const std::string& session_id, int max_width, int max_height,
                              int target_fps) = 0;
  // The session ended; every element of it is released. Unknown ids are ignored.
  virtual void close(const std::string& session_id) = 0;

  // What the machine saw of the session, for tests and the measuring script:
  // {"sessionId", "state", "width", "height", "fps", "inputEvents": [{type, x, y,
  //  button, deltaX, deltaY, key, receivedMs}], "typedText", "pointer": {x, y},
  //  "talkDetected", "talkLevelDb"}. Null for an unknown session.
  virtual nlohmann::json record(const std::string& session_id) const = 0;
};

}  // namespace vt::demo
