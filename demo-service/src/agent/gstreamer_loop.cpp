/*
 * Runs GStreamer work on one GLib main loop thread with its own main context. post queues a task
 * under the mutex and attaches at most one idle source, whose callback drain runs the queued tasks
 * in order. run waits on a promise until its task has run. The destructor posts one last task that
 * releases the warm-up elements and quits the loop, then joins the thread before freeing the loop
 * and the context.
 */
#include "agent/gstreamer_loop.hpp"

#include <future>

namespace vt::demo::agent {

gstreamer_loop::gstreamer_loop(bool warm_up) {
  gst_init(nullptr, nullptr);
  m_context = g_main_context_new();
  m_loop = g_main_loop_new(m_context, FALSE);
  m_thread = std::thread([this] {
    // Pushing the context as this thread's default makes sources created by code running here
    // attach to m_context and not to the global default context.
    g_main_context_push_thread_default(m_context);
    g_main_loop_run(m_loop);
    g_main_context_pop_thread_default(m_context);
  });
  // The warm-up runs on the loop thread, and the constructor waits for it to finish.
  if (warm_up) run([this] { warm(); });
}

gstreamer_loop::~gstreamer_loop() {
  // Because the teardown is posted and not run directly, every task posted before it runs first.
  post([this] {
    if (m_kept_webrtc) {
      gst_element_set_state(m_kept_webrtc, GST_STATE_NULL);
      gst_object_unref(m_kept_webrtc);
      m_kept_webrtc = nullptr;
    }
    if (m_kept_dtls) {
      gst_object_unref(m_kept_dtls);
      m_kept_dtls = nullptr;
    }
    g_main_loop_quit(m_loop);
  });
  m_thread.join();
  g_main_loop_unref(m_loop);
  g_main_context_unref(m_context);
}

void gstreamer_loop::warm() {
  // Creating each element once loads its plugin. The first DTLS decoder makes the
  // process's certificate (an RSA key, the slow part); one is kept so it stays.
  for (const char* name :
       {"appsrc",     "videorate",  "videoconvertscale", "capsfilter",   "queue",        "x264enc",
        "rtph264pay", "vp8enc",     "rtpvp8pay",         "audiotestsrc", "audioconvert", "audioresample",
        "opusenc",    "rtpopuspay", "rtpopusdepay",      "opusdec",      "level",        "fakesink",
        "nicesrc",    "nicesink",   "sctpenc",           "sctpdec",      "dtlssrtpenc"}) {
    if (GstElement* e = gst_element_factory_make(name, nullptr)) gst_object_unref(gst_object_ref_sink(e));
  }
  m_kept_webrtc = gst_element_factory_make("webrtcbin", "warm-webrtc");
  if (m_kept_webrtc) gst_object_ref_sink(m_kept_webrtc);
  m_kept_dtls = gst_element_factory_make("dtlsdec", "warm-dtls");
  if (m_kept_dtls) gst_object_ref_sink(m_kept_dtls);
}

void gstreamer_loop::post(std::function<void()> task) {
  std::lock_guard lock(m_mutex);
  m_tasks.push_back(std::move(task));
  // At most one idle source is pending at a time. A task posted while drain is running is picked
  // up by that same drain, because drain clears m_scheduled under the lock only when it finds the
  // queue empty.
  if (!m_scheduled) {
    m_scheduled = true;
    GSource* source = g_idle_source_new();
    g_source_set_callback(source, &gstreamer_loop::drain, this, nullptr);
    g_source_attach(source, m_context);
    g_source_unref(source);
  }
}

void gstreamer_loop::run(std::function<void()> task) {
  std::promise<void> done;
  // The lambda holds task and done by reference; both live until the wait below returns, which
  // happens only after the lambda has run.
  post([&] {
    task();
    done.set_value();
  });
  done.get_future().wait();
}

gboolean gstreamer_loop::drain(gpointer self) {
  auto* loop = static_cast<gstreamer_loop*>(self);
  for (;;) {
    std::function<void()> task;
    {
      std::lock_guard lock(loop->m_mutex);
      if (loop->m_tasks.empty()) {
        loop->m_scheduled = false;
        return G_SOURCE_REMOVE;
      }
      task = std::move(loop->m_tasks.front());
      loop->m_tasks.pop_front();
    }
    // The task runs outside the lock, so it may itself call post without deadlocking on m_mutex.
    task();
  }
}

}  // namespace vt::demo::agent
