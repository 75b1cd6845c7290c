#pragma once
// Encoded media the service hands out, made once and kept across resets: drawn
// screenshots by scene, and the recordings encoded at build time.
#include "media/desktop_canvas.hpp"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

namespace vt::demo::media {

inline constexpr int screenshot_width = 1280;
inline constexpr int screenshot_height = 720;

struct clip_info {
  std::shared_ptr<const std::string> bytes;
  int duration_seconds = 0;
};

class media_library {
public:
  media_library();
  // The JPEG of a scene at the screenshot size; drawn and encoded on first use.
  std::shared_ptr<const std::string> screenshot(const desktop_scene& scene);
  // Encodes the scenes not yet made, on a few threads (the seeded set is hundreds).
  void prepare(const std::vector<desktop_scene>& scenes);
  const std::vector<clip_info>& clips() const { return m_clips; }

private:
  using scene_key = std::tuple<std::uint64_t, std::string, int, int, int, int, int, int, int, std::string>;
  static scene_key key_of(const desktop_scene& s);

  std::mutex m_mutex;
  std::map<scene_key, std::shared_ptr<const std::string>> m_shots;
  std::vector<clip_info> m_clips;
};
}  // namespace vt::demo::media
