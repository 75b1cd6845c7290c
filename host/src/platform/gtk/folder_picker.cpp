/*
 * Shows a native select-folder dialog without blocking and reports the outcome through a callback.
 * pick_impl boxes the title, callback and window host into a heap Picking. open_dialog builds and
 * shows the dialog on the UI thread. on_response takes ownership of the Picking, destroys the
 * dialog and then calls done with the result.
 */
#include "gtk_platform.hpp"

#include <gtk/gtk.h>

#include <memory>

namespace varnel::gtk {

namespace {
struct Picking {
  std::string title;
  platform::FolderPicker::Done done;
  GtkWindowHost* windows;
};

void on_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  // Ownership of the Picking allocated in pick_impl is taken here, so it is freed after done
  // returns.
  std::unique_ptr<Picking> picking(static_cast<Picking*>(data));
  // Any response but accept, such as cancel or closing the dialog, gives success with no folder.
  Result<std::optional<std::string>> result = std::optional<std::string>{};
  if (response == GTK_RESPONSE_ACCEPT) {
    GFile* file = gtk_file_chooser_get_file(GTK_FILE_CHOOSER(dialog));
    char* path = file != nullptr ? g_file_get_path(file) : nullptr;
    if (path != nullptr) {
      result = std::optional<std::string>{std::string(path)};
    } else {
      // With local_only off, a remote location without a local path can be chosen; the error then
      // names its URI.
      char* uri = file != nullptr ? g_file_get_uri(file) : nullptr;
      result = std::unexpected(Error{"the chosen folder has no path on this computer: " +
                                     std::string(uri != nullptr ? uri : "(none)")});
      g_free(uri);
    }
    g_free(path);
    if (file != nullptr) g_object_unref(file);
  }
  gtk_native_dialog_destroy(dialog);
  g_object_unref(dialog);
  // done runs only after the dialog is destroyed and released.
  picking->done(std::move(result));
}

gboolean open_dialog(gpointer data) {
  auto* picking = static_cast<Picking*>(data);
  auto* parent = static_cast<GtkWidget*>(picking->windows->native_main_window());
  // The main window becomes the parent only while it is visible. When it is hidden, the dialog has
  // no parent and is not modal.
  GtkWindow* transient = parent != nullptr && gtk_widget_get_visible(parent) ? GTK_WINDOW(parent) : nullptr;
  GtkFileChooserNative* dialog = gtk_file_chooser_native_new(
      picking->title.c_str(), transient, GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, nullptr, nullptr);
  // Shown without blocking: the answer arrives through "response" while the loop runs.
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), transient != nullptr);
  gtk_file_chooser_set_local_only(GTK_FILE_CHOOSER(dialog), FALSE);
  g_signal_connect(dialog, "response", G_CALLBACK(on_response), picking);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
  return G_SOURCE_REMOVE;
}
}  // namespace

void NativeFolderPicker::pick_impl(const std::string& title, Done done) {
  // Callers may be on a worker: the dialog always opens on the UI thread.
  g_idle_add(open_dialog, new Picking{title, std::move(done), &m_windows});
}

}  // namespace varnel::gtk
