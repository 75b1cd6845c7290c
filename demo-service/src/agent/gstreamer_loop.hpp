#pragma once
// GStreamer for the in-process agents: initialised once, with one GLib main loop
// on its own thread where pipelines are built, watched and torn down, so the
// service's threads never wait on media and GStreamer's threads never wait on
// the service.
#include <gst/gst.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace vt::demo::agent {

class gstreamer_loop {
public:
  // warm_up: load the plugins and make the DTLS certificate now, not at the first session.
  explicit gstreamer_loop(bool warm_up);
  ~gstreamer_loop();
  gstreamer_loop(const gstreamer_loop&) = delete;
  gstreamer_loop& operator=(const gstreamer_loop&) = delete;

  // Runs `task` on the loop's thread, after every task posted before it.
  void post(std::function<void()> task);
  // Runs `task` on the loop's thread and waits for it (never from the loop's thread).
  void run(std::function<void()> task);
  GMainContext* context() const { return m_context; }
  bool on_loop_thread() const { return std::this_thread::get_id() == m_thread.get_id(); }

private:
  static gboolean drain(gpointer self);
  void warm();

  GMainContext* m_context;
  GMainLoop* m_loop;
  std::mutex m_mutex;
  std::deque<std::function<void()>> m_tasks;
  bool m_scheduled = false;
  GstElement* m_kept_webrtc = nullptr;  // kept for the life of the process
  GstElement* m_kept_dtls = nullptr;    // holds the generated DTLS certificate
  std::thread m_thread;
};

}  // namespace vt::demo::agent
