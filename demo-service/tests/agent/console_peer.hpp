#pragma once
// A console for the agent's tests and its measuring tool: a second webrtcbin in
// the same process that offers (video to receive, talk audio to send, the data
// channel "input"), hands its offer and candidates to the agent, and takes the
// agent's answer and candidates through an outbox that passes them straight on.
#include "agent/viewing_agent.hpp"

#include <gst/gst.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace vt::demo::agent_test {

struct console_options {
  std::string video_codec = "H264";  // what the console can decode: "H264" or "VP8"
  bool talk = true;                  // a sendrecv audio line with a test tone to send
  bool input_channel = true;
  bool decode = true;  // decode the pictures (off: receive and drop them)
};

struct seen_frame {
  int width = 0, height = 0;
  std::uint32_t stamp = 0;
  std::chrono::system_clock::time_point at;
};

class console_peer {
public:
  console_peer(viewing_agent& agent, std::string session_id, console_options options = {});
  ~console_peer();
  console_peer(const console_peer&) = delete;
  console_peer& operator=(const console_peer&) = delete;

  // Give this to the agent's open() before start().
  std::shared_ptr<agent_outbox> outbox();
  void start();  // makes the offer and sends it

  // What the outbox received, in order: "answer", "candidate", "ended".
  std::vector<std::string> outbox_calls() const;
  std::string answer_sdp() const;
  // When the offer went to the agent and when its answer came back.
  std::chrono::steady_clock::time_point offered_at() const;
  std::chrono::steady_clock::time_point answered_at() const;
  std::vector<std::string> ended_reasons() const;
  std::optional<seen_frame> last_frame() const;
  int frames_seen() const;
  bool input_open() const;
  void send_input(const std::string& text);

  // Waits until `ready` holds (checked whenever something arrives), or the time is up.
  bool wait_until(const std::function<bool()>& ready, std::chrono::milliseconds limit) const;

  struct state;

private:
  std::shared_ptr<state> m;
};

}  // namespace vt::demo::agent_test
