#include "gtk_platform.hpp"

#include <gtk/gtk.h>
#include <libayatana-appindicator/app-indicator.h>

namespace varnel::gtk {

AppIndicatorTray::~AppIndicatorTray() {
  if (m_indicator != nullptr) g_object_unref(m_indicator);
}

Result<void> AppIndicatorTray::create_impl(const platform::TrayConfig& config,
                                           platform::TrayHandlers handlers) {
  if (m_indicator != nullptr) return std::unexpected(Error{"the tray icon already exists"});
  m_handlers = std::move(handlers);

  GtkWidget* menu = gtk_menu_new();
  if (menu == nullptr) return std::unexpected(Error{"cannot create the tray menu"});
  GtkWidget* first_item = nullptr;
  for (const auto& item : config.items) {
    GtkWidget* menu_item = gtk_menu_item_new_with_label(item.text.c_str());
    if (first_item == nullptr) first_item = menu_item;
    m_item_ids.push_back(std::make_unique<std::string>(item.id));
    g_object_set_data(G_OBJECT(menu_item), "varnel-item-id", m_item_ids.back().get());
    g_signal_connect(menu_item, "activate", G_CALLBACK(+[](GtkMenuItem* self, gpointer data) {
                       auto* tray = static_cast<AppIndicatorTray*>(data);
                       auto* id =
                           static_cast<std::string*>(g_object_get_data(G_OBJECT(self), "varnel-item-id"));
                       if (id != nullptr && tray->m_handlers.on_menu_item) tray->m_handlers.on_menu_item(*id);
                     }),
                     this);
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), menu_item);
  }
  gtk_widget_show_all(menu);

  // The indicator id is made unique per product; the icon is looked up by name in m_icon_dir.
  AppIndicator* indicator =
      app_indicator_new_with_path(("varnelteam-" + config.id).c_str(), "varnelteam",
                                  APP_INDICATOR_CATEGORY_APPLICATION_STATUS, m_icon_dir.c_str());
  if (indicator == nullptr) {
    gtk_widget_destroy(menu);
    return std::unexpected(Error{"cannot create the tray icon"});
  }
  app_indicator_set_title(indicator, config.tooltip.c_str());
  app_indicator_set_menu(indicator, GTK_MENU(menu));
  // A status notifier item only reports a secondary (middle) click to the application; a
  // primary click always opens the menu. The secondary click is wired to the first item.
  if (first_item != nullptr) app_indicator_set_secondary_activate_target(indicator, first_item);
  app_indicator_set_status(indicator, APP_INDICATOR_STATUS_ACTIVE);
  m_indicator = indicator;
  m_menu = menu;
  return {};
}

}  // namespace varnel::gtk
