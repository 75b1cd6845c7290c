#include "media/media_library.hpp"

#include "media/media_bytes.hpp"
#include "media/recorded_clips.hpp"

namespace vt::demo::media {

media_library::media_library() {
  for (auto clip : recorded_clips())
    m_clips.push_back({std::make_shared<const std::string>(clip.bytes), clip.duration_seconds});
}

std::shared_ptr<const std::string> media_library::screenshot(const desktop_scene& s) {
  auto key = std::make_tuple(s.seed, s.machine_name, s.year, s.month, s.day, s.hour, s.minute, s.progress);
  {
    std::lock_guard lock{m_mutex};
    if (auto f = m_shots.find(key); f != m_shots.end())
      return f->second;
  }
  // Encoded outside the lock: two callers may race to make the same picture, which is harmless.
  desktop_canvas cv{screenshot_width, screenshot_height};
  draw_desktop(cv, s);
  auto bytes = std::make_shared<const std::string>(encode_jpeg(cv, 82));
  std::lock_guard lock{m_mutex};
  return m_shots.emplace(key, bytes).first->second;
}
} // namespace vt::demo::media
