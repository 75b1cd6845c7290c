#include "gtk_platform.hpp"

#include <gtk/gtk.h>

#include <cstdio>

namespace varnel::gtk {

bool GtkEventLoop::init() {
  if (!m_initialised) m_initialised = gtk_init_check(nullptr, nullptr) != FALSE;
  return m_initialised;
}

Result<int> GtkEventLoop::run_impl(std::function<Result<void>()> ready) {
  if (!init()) return std::unexpected(Error{"cannot open the display"});
  Result<void> ready_result;
  struct Start {
    GtkEventLoop* loop;
    std::function<Result<void>()>* ready;
    Result<void>* result;
  } start{this, &ready, &ready_result};
  g_idle_add_full(
      G_PRIORITY_HIGH_IDLE,
      [](gpointer data) -> gboolean {
        auto* s = static_cast<Start*>(data);
        *s->result = (*s->ready)();
        if (!*s->result)
          s->loop->quit(1);
        else if (s->loop->m_announce_start)
          // At low priority: what start-up queued on the loop has run by then.
          g_idle_add_full(
              G_PRIORITY_LOW,
              [](gpointer) -> gboolean {
                print_started();
                return G_SOURCE_REMOVE;
              },
              nullptr, nullptr);
        return G_SOURCE_REMOVE;
      },
      &start, nullptr);
  m_running = true;
  if (!m_quit_requested) gtk_main();
  m_running = false;
  if (!ready_result) return std::unexpected(ready_result.error());
  return m_exit_code;
}

void GtkEventLoop::print_started() {
  // A round trip: the X server has mapped or unmapped the window before the line appears,
  // so what a watcher sees next is the state start-up left.
  if (GdkDisplay* display = gdk_display_get_default(); display != nullptr) gdk_display_sync(display);
  std::fputs("VarnelTeam: started\n", stdout);
  std::fflush(stdout);
}

void GtkEventLoop::quit_impl(int exit_code) {
  m_exit_code = exit_code;
  m_quit_requested = true;
  if (m_running && gtk_main_level() > 0) gtk_main_quit();
}

void GtkEventLoop::post_impl(std::function<void()> task) {
  // g_idle_add is safe from any thread and always runs on the loop's own thread,
  // unlike g_main_context_invoke, which may run the task on the calling thread.
  auto* boxed = new std::function<void()>(std::move(task));
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      boxed, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

}  // namespace varnel::gtk
