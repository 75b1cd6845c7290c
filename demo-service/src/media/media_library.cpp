/*
 * Caches encoded media behind one mutex. Clips are copied into shared strings once, at
 * construction. Screenshots are keyed by the scene fields copied into scene_key, so scenes that
 * share those fields share one JPEG. prepare fills the cache on several threads by calling
 * screenshot, which checks the map, draws and encodes without the lock, then inserts.
 */
#include "media/media_library.hpp"

#include "media/media_bytes.hpp"
#include "media/recorded_clips.hpp"

#include <algorithm>
#include <atomic>
#include <thread>

namespace vt::demo::media {

media_library::media_library() {
  for (auto clip : recorded_clips())
    m_clips.push_back({std::make_shared<const std::string>(clip.bytes), clip.duration_seconds});
}

media_library::scene_key media_library::key_of(const desktop_scene& s) {
  return {s.seed,       s.machine_name, s.year,
          s.month,      s.day,          s.hour,
          s.minute,     s.progress,     s.front_app ? static_cast<int>(*s.front_app) : -1,
          s.front_title};
}

void media_library::prepare(const std::vector<desktop_scene>& scenes) {
  std::vector<const desktop_scene*> missing;
  {
    std::lock_guard lock{m_mutex};
    for (const auto& s : scenes)
      if (!m_shots.contains(key_of(s))) missing.push_back(&s);
  }
  if (missing.empty()) return;
  // Each index is claimed from the shared counter by exactly one thread, and each thread stops
  // once the counter passes the end.
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    for (std::size_t i = next++; i < missing.size(); i = next++) screenshot(*missing[i]);
  };
  // There are at most four threads, counting the caller, and never more than the scenes to make.
  // The jthreads join when pool is destroyed on return, so prepare returns only after every
  // picture is stored.
  auto threads = std::clamp<unsigned>(std::thread::hardware_concurrency(), 1, 4);
  std::vector<std::jthread> pool;
  for (unsigned t = 1; t < threads && t < missing.size(); ++t) pool.emplace_back(work);
  work();
}

std::shared_ptr<const std::string> media_library::screenshot(const desktop_scene& s) {
  auto key = key_of(s);
  {
    std::lock_guard lock{m_mutex};
    if (auto f = m_shots.find(key); f != m_shots.end()) return f->second;
  }
  // Encoded outside the lock: two callers may race to make the same picture, which is harmless.
  desktop_canvas cv{screenshot_width, screenshot_height};
  draw_desktop(cv, s);
  auto bytes = std::make_shared<const std::string>(encode_jpeg(cv, 82));
  std::lock_guard lock{m_mutex};
  // emplace keeps an entry a racing caller inserted first, so every caller gets the stored
  // pointer.
  return m_shots.emplace(key, bytes).first->second;
}
}  // namespace vt::demo::media
