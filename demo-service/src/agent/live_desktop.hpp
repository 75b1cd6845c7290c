#pragma once
// The picture a workstation's agent streams: the machine's desktop for the chosen
// display, with a ticking clock, the pointer and text the console sent, and the
// frame's time stamp (see frame_stamp.hpp). The desktop itself is redrawn once a
// second; each frame only copies it and draws what moves.
#include "agent/picture_size.hpp"
#include "agent/remote_input.hpp"
#include "media/desktop_canvas.hpp"

#include <chrono>
#include <string>

namespace vt::demo::agent {

struct desktop_identity {
  std::string machine_id;
  std::string machine_name;
  std::string display_id;
  int display_index = 0;
  int width = 1920;
  int height = 1080;
};

class live_desktop {
public:
  explicit live_desktop(desktop_identity who);

  // The frame for this moment; valid until the next call.
  const media::desktop_canvas& frame(std::chrono::system_clock::time_point now, const input_effect& input);
  picture_size size() const { return {m_frame.width(), m_frame.height()}; }

private:
  void draw_still(std::chrono::system_clock::time_point now);
  void draw_typed_text(const std::string& text);

  desktop_identity m_who;
  std::uint64_t m_seed;
  std::chrono::system_clock::time_point m_started;
  long long m_still_second = -1;
  int m_pointer_x = -1, m_pointer_y = -1;
  media::desktop_canvas m_still;
  media::desktop_canvas m_frame;
};

}  // namespace vt::demo::agent
