#include "app/browser_address.hpp"
#include "bridge/command_table.hpp"
#include "gtk_platform.hpp"
#include "host_script.hpp"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <sys/mman.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <deque>
#include <utility>

namespace varnel::gtk {

namespace {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

std::string lower(std::string text) {
  std::ranges::transform(text, text.begin(),
                         [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

const char* reason_phrase(int status) {
  const char* phrase = soup_status_get_phrase(static_cast<guint>(status));
  return phrase != nullptr ? phrase : "Unknown";
}

// Answers a scheme request. The body moves into the response stream without a copy.
void finish_request(WebKitURISchemeRequest* request, int status, const std::string& content_type,
                    const HeaderList& headers, std::string body) {
  auto* owned = new std::string(std::move(body));
  const auto size = static_cast<gint64>(owned->size());
  GBytes* bytes = g_bytes_new_with_free_func(
      owned->data(), owned->size(), [](gpointer p) { delete static_cast<std::string*>(p); }, owned);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  g_bytes_unref(bytes);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, size);
  webkit_uri_scheme_response_set_status(response, static_cast<guint>(status), reason_phrase(status));
  if (!content_type.empty()) webkit_uri_scheme_response_set_content_type(response, content_type.c_str());
  SoupMessageHeaders* soup_headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  for (const auto& [name, value] : headers)
    soup_message_headers_append(soup_headers, name.c_str(), value.c_str());
  if (!content_type.empty()) soup_message_headers_replace(soup_headers, "Content-Type", content_type.c_str());
  webkit_uri_scheme_response_set_http_headers(response, soup_headers);  // takes ownership
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
}

HeaderList cors_headers(const std::map<std::string, std::string>& request_headers) {
  HeaderList headers{{"Access-Control-Allow-Origin", std::string(k_page_origin)},
                     {"Access-Control-Allow-Methods", "POST, OPTIONS"},
                     {"Access-Control-Max-Age", "600"},
                     {"Vary", "Origin"},
                     {"Cache-Control", "no-store"}};
  // The page may send any header it likes to a command (e.g. x-archive-path).
  if (auto it = request_headers.find("access-control-request-headers"); it != request_headers.end())
    headers.emplace_back("Access-Control-Allow-Headers", it->second);
  return headers;
}

std::map<std::string, std::string> request_headers(WebKitURISchemeRequest* request) {
  std::map<std::string, std::string> headers;
  SoupMessageHeaders* soup_headers = webkit_uri_scheme_request_get_http_headers(request);
  if (soup_headers == nullptr) return headers;
  soup_message_headers_foreach(
      soup_headers,
      [](const char* name, const char* value, gpointer data) {
        auto& map = *static_cast<std::map<std::string, std::string>*>(data);
        auto [it, inserted] = map.emplace(lower(name), value);
        if (!inserted) it->second += std::string(", ") + value;
      },
      &headers);
  return headers;
}

}  // namespace

class GtkMainWindow final : public platform::Window {
public:
  GtkMainWindow(platform::EventLoop& loop, const WindowHostOptions& options, platform::WindowConfig config)
      : m_loop(loop), m_options(options), m_config(std::move(config)) {}

  ~GtkMainWindow() override {
    if (m_window != nullptr) {
      g_signal_handlers_disconnect_by_data(m_window, this);
      gtk_widget_destroy(m_window);
    }
    if (m_context != nullptr) g_object_unref(m_context);
  }

  Result<void> create();
  [[nodiscard]] bool alive() const { return m_window != nullptr; }
  GtkWidget* widget() const { return m_window; }
  const std::string& label() const { return m_config.label; }

private:
  Result<void> show_impl() override {
    if (m_window == nullptr) return std::unexpected(Error{"the window is closed"});
    gtk_widget_show(m_window);
    gtk_window_present(GTK_WINDOW(m_window));
    return {};
  }
  Result<void> unminimize_impl() override {
    if (m_window == nullptr) return std::unexpected(Error{"the window is closed"});
    gtk_window_deiconify(GTK_WINDOW(m_window));
    return {};
  }
  Result<void> focus_impl() override {
    if (m_window == nullptr) return std::unexpected(Error{"the window is closed"});
    guint32 time = gtk_get_current_event_time();
    if (time == GDK_CURRENT_TIME) {
      // Activations arrive from a socket, not an input event: take the X server's time.
      GdkWindow* gdk_window = gtk_widget_get_window(m_window);
      if (gdk_window != nullptr && GDK_IS_X11_WINDOW(gdk_window)) time = gdk_x11_get_server_time(gdk_window);
    }
    gtk_window_present_with_time(GTK_WINDOW(m_window), time);
    return {};
  }
  Result<void> hide_impl() override {
    if (m_window == nullptr) return std::unexpected(Error{"the window is closed"});
    gtk_widget_hide(m_window);
    return {};
  }
  [[nodiscard]] bool visible_impl() const override {
    return m_window != nullptr && gtk_widget_get_visible(m_window);
  }

  WebKitWebContext* make_context();
  static void on_page_request(WebKitURISchemeRequest* request, gpointer data);
  static void on_bridge_request(WebKitURISchemeRequest* request, gpointer data);
  void start_bridge_call(WebKitURISchemeRequest* request);

  platform::EventLoop& m_loop;
  const WindowHostOptions& m_options;
  platform::WindowConfig m_config;
  WebKitWebContext* m_context = nullptr;
  GtkWidget* m_window = nullptr;
  WebKitWebView* m_view = nullptr;
};

WebKitWebContext* GtkMainWindow::make_context() {
  WebKitWebsiteDataManager* data =
      webkit_website_data_manager_new("base-data-directory", m_options.data_dir.c_str(),
                                      "base-cache-directory", m_options.cache_dir.c_str(), nullptr);
  // The service's refresh cookie must survive a restart, and it belongs to the service's
  // origin, not the page's: keep cookies on disk and accept them from any site.
  webkit_website_data_manager_set_itp_enabled(data, FALSE);
  WebKitCookieManager* cookies = webkit_website_data_manager_get_cookie_manager(data);
  const std::string cookie_file = m_options.data_dir + "/cookies.sqlite";
  webkit_cookie_manager_set_persistent_storage(cookies, cookie_file.c_str(),
                                               WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
  webkit_cookie_manager_set_accept_policy(cookies, WEBKIT_COOKIE_POLICY_ACCEPT_ALWAYS);

  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data);
  g_object_unref(data);

  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  const std::string page_scheme(k_page_scheme);
  const std::string bridge_scheme(k_bridge_scheme);
  for (const std::string* scheme : {&page_scheme, &bridge_scheme}) {
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme->c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme->c_str());
  }
  webkit_web_context_register_uri_scheme(context, page_scheme.c_str(), &GtkMainWindow::on_page_request, this,
                                         nullptr);
  webkit_web_context_register_uri_scheme(context, bridge_scheme.c_str(), &GtkMainWindow::on_bridge_request,
                                         this, nullptr);

  if (m_options.automation) {
    webkit_web_context_set_automation_allowed(context, TRUE);
    g_signal_connect(context, "automation-started",
                     G_CALLBACK(+[](WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
                       WebKitApplicationInfo* info = webkit_application_info_new();
                       webkit_application_info_set_name(info, std::string(k_product_name).c_str());
                       webkit_application_info_set_version(info, 0, 1, 0);
                       webkit_automation_session_set_application_info(session, info);
                       webkit_application_info_unref(info);
                       g_signal_connect(
                           session, "create-web-view",
                           G_CALLBACK(+[](WebKitAutomationSession*, gpointer d) -> WebKitWebView* {
                             return static_cast<GtkMainWindow*>(d)->m_view;
                           }),
                           data);
                     }),
                     this);
  }
  return context;
}

Result<void> GtkMainWindow::create() {
  m_context = make_context();

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  // Only the app's own page gets the bridge: a foreign page in the view (a single sign-on
  // provider, say) must not believe it runs inside the host.
  // Appended in place: GCC 12 misreads `std::string(...) + "/*"` here as out of bounds.
  std::string own_pages(k_page_origin);
  own_pages += "/*";
  const gchar* allow_list[] = {own_pages.c_str(), nullptr};
  const std::string source = host_script();
  WebKitUserScript* script =
      webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);

  GtkWidget* view_widget =
      GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", m_context, "user-content-manager", content,
                              "is-controlled-by-automation", m_options.automation ? TRUE : FALSE, nullptr));
  g_object_unref(content);
  m_view = WEBKIT_WEB_VIEW(view_widget);
  WebKitSettings* settings = webkit_web_view_get_settings(m_view);
  webkit_settings_set_enable_webrtc(settings, TRUE);
  webkit_settings_set_enable_media_stream(settings, TRUE);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);

  m_window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(m_window), m_config.title.c_str());
  gtk_window_set_default_size(GTK_WINDOW(m_window), m_config.width, m_config.height);
  GdkGeometry hints{};
  hints.min_width = m_config.min_width;
  hints.min_height = m_config.min_height;
  gtk_window_set_geometry_hints(GTK_WINDOW(m_window), nullptr, &hints, GDK_HINT_MIN_SIZE);
  if (!m_options.icon_path.empty())
    gtk_window_set_icon_from_file(GTK_WINDOW(m_window), m_options.icon_path.c_str(), nullptr);
  gtk_container_add(GTK_CONTAINER(m_window), view_widget);

  g_signal_connect(m_window, "delete-event",
                   G_CALLBACK(+[](GtkWidget* widget, GdkEvent*, gpointer data) -> gboolean {
                     auto* self = static_cast<GtkMainWindow*>(data);
                     if (self->m_config.on_close_request()) return FALSE;  // closes
                     gtk_widget_hide(widget);
                     return TRUE;
                   }),
                   this);
  g_signal_connect(m_window, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer data) {
                     auto* self = static_cast<GtkMainWindow*>(data);
                     self->m_window = nullptr;
                     self->m_view = nullptr;
                     // The only window is gone: the application ends.
                     self->m_loop.quit(0);
                   }),
                   this);

  // The host has one window: a window the page opens (a link with a target, window.open)
  // goes to the user's default browser when it is a web address, and nowhere otherwise. A
  // web address followed in the window itself would leave the console: it goes there too.
  g_signal_connect(m_view, "decide-policy",
                   G_CALLBACK(+[](WebKitWebView*, WebKitPolicyDecision* decision,
                                  WebKitPolicyDecisionType type, gpointer) -> gboolean {
                     const bool new_window = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION;
                     if (!new_window && type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
                     WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
                         WEBKIT_NAVIGATION_POLICY_DECISION(decision));
                     const char* uri =
                         webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
                     const bool web_address = uri != nullptr && opens_in_default_browser(uri);
                     if (!new_window && !web_address) return FALSE;  // the console's own pages
                     if (web_address)
                       g_app_info_launch_default_for_uri_async(uri, nullptr, nullptr, nullptr, nullptr);
                     webkit_policy_decision_ignore(decision);
                     return TRUE;
                   }),
                   nullptr);

  if (m_options.automation) {
    // A driver ending its session closes the browsing context: the app ends with it.
    // The page itself cannot close the window (window.close() is ignored otherwise).
    g_signal_connect(m_view, "close", G_CALLBACK(+[](WebKitWebView*, gpointer data) {
                       auto* self = static_cast<GtkMainWindow*>(data);
                       if (self->m_window != nullptr) gtk_widget_destroy(self->m_window);
                     }),
                     this);
  }

  const std::string uri = std::string(k_page_origin) + m_config.start_path;
  webkit_web_view_load_uri(m_view, uri.c_str());
  gtk_widget_show_all(m_window);
  return {};
}

void GtkMainWindow::on_page_request(WebKitURISchemeRequest* request, gpointer data) {
  auto* self = static_cast<GtkMainWindow*>(data);
  const char* path = webkit_uri_scheme_request_get_path(request);
  std::string method = webkit_uri_scheme_request_get_http_method(request) != nullptr
                           ? webkit_uri_scheme_request_get_http_method(request)
                           : "GET";
  if (method != "GET" && method != "HEAD") {
    finish_request(request, 405, "text/plain", {{"Allow", "GET, HEAD"}}, "method not allowed");
    return;
  }
  platform::PageAsset asset;
  try {
    asset = self->m_config.serve_asset(path != nullptr && *path != '\0' ? path : "/");
  } catch (const std::exception& e) {
    finish_request(request, 500, "text/plain", {}, e.what());
    return;
  }
  HeaderList headers(asset.headers.begin(), asset.headers.end());
  finish_request(request, 200, asset.mime_type, headers,
                 method == "HEAD" ? std::string{} : std::move(asset.body));
}

namespace {

// One bridge call while its body is being read and while the core works on it.
struct BridgeCall {
  WebKitURISchemeRequest* request = nullptr;
  GInputStream* stream = nullptr;
  platform::BridgeRequest bridge;
  std::size_t filled = 0;
  std::array<char, 64 * 1024> spill{};
  std::function<void(platform::BridgeRequest, platform::BridgeReply)> handler;
  std::map<std::string, std::string> request_headers;
  std::string read_error;

  ~BridgeCall() {
    if (stream != nullptr) g_object_unref(stream);
    if (request != nullptr) g_object_unref(request);
  }
};

// The page's script announces the body's length, so the buffer is allocated once.
constexpr const char* k_length_header = "x-vt-body-length";
constexpr std::size_t k_max_length_hint = std::size_t{1} << 32;

std::size_t body_size_hint(const std::map<std::string, std::string>& headers) {
  auto it = headers.find(k_length_header);
  if (it == headers.end()) return 0;
  std::size_t value = 0;
  for (char c : it->second) {
    if (c < '0' || c > '9' || value > k_max_length_hint) return 0;
    value = value * 10 + static_cast<std::size_t>(c - '0');
  }
  return value <= k_max_length_hint ? value : 0;
}

void dispatch(std::unique_ptr<BridgeCall> call);

// Asks for huge pages under a large buffer before its first write. Every fresh 4 KiB
// page costs a fault; on virtual machines a fault is dear enough that filling a large
// body page by page takes longer than moving the bytes. Advice only: a kernel without
// transparent huge pages keeps small ones.
void prefer_huge_pages(std::string& body) {
  constexpr std::uintptr_t k_huge = std::uintptr_t{2} << 20;
  const auto start = reinterpret_cast<std::uintptr_t>(body.data());
  const std::uintptr_t first = (start + k_huge - 1) & ~(k_huge - 1);
  const std::uintptr_t last = (start + body.size()) & ~(k_huge - 1);
  if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

// Grows `body` to `size` bytes without zero-filling them: they are overwritten at once.
void grow_uninitialised(std::string& body, std::size_t size) {
  body.resize_and_overwrite(size, [](char*, std::size_t n) { return n; });
  prefer_huge_pages(body);
}

// Reads the whole body into the one buffer that the command then uses. Runs on a worker:
// copying a large body costs the window tens of milliseconds. WebKit's form-data stream
// does not complete asynchronous reads, so the worker reads synchronously; the stream is
// only touched here until the call returns to the loop. Empty, or the failure text.
std::string read_body(BridgeCall& call) {
  std::string& body = call.bridge.body;
  for (;;) {
    const bool full = call.filled == body.size();
    void* target =
        full ? static_cast<void*>(call.spill.data()) : static_cast<void*>(body.data() + call.filled);
    const gsize room = full ? call.spill.size() : body.size() - call.filled;
    GError* error = nullptr;
    const gssize read = g_input_stream_read(call.stream, target, room, nullptr, &error);
    if (read < 0) {
      std::string text = error != nullptr ? error->message : "cannot read the request body";
      g_clear_error(&error);
      return text.empty() ? "cannot read the request body" : text;
    }
    if (read == 0) {
      body.resize(call.filled);
      return {};
    }
    const auto count = static_cast<std::size_t>(read);
    if (full) {
      // More than the page announced: grow geometrically and keep the spilled bytes.
      grow_uninitialised(body, std::max(body.size() * 2, call.filled + count + call.spill.size()));
      std::copy_n(call.spill.data(), count, body.data() + call.filled);
    }
    call.filled += count;
  }
}

// Calls reach the core in the order they arrived (writes to one file keep the page's
// order): while a body is read on GLib's worker pool, later calls wait behind it.
struct ArrivalOrder {
  std::deque<std::unique_ptr<BridgeCall>> waiting;
  bool reading = false;
};

ArrivalOrder& arrival_order() {
  static ArrivalOrder order;  // the one main window's calls, on the loop's thread only
  return order;
}

void read_body_then_dispatch(std::unique_ptr<BridgeCall> call);

void dispatch_in_order() {
  ArrivalOrder& order = arrival_order();
  while (!order.reading && !order.waiting.empty()) {
    std::unique_ptr<BridgeCall> call = std::move(order.waiting.front());
    order.waiting.pop_front();
    if (call->stream == nullptr) {
      dispatch(std::move(call));
      continue;
    }
    order.reading = true;
    read_body_then_dispatch(std::move(call));
  }
}

void admit(std::unique_ptr<BridgeCall> call) {
  arrival_order().waiting.push_back(std::move(call));
  dispatch_in_order();
}

void read_body_then_dispatch(std::unique_ptr<BridgeCall> call) {
  GTask* task = g_task_new(
      nullptr, nullptr,
      [](GObject*, GAsyncResult* result, gpointer) {
        // Runs on the loop; the call always comes back here, so it is owned again.
        std::unique_ptr<BridgeCall> call(static_cast<BridgeCall*>(g_task_get_task_data(G_TASK(result))));
        if (!call->read_error.empty())
          finish_request(call->request, 400, "text/plain", cors_headers(call->request_headers),
                         std::move(call->read_error));
        else
          dispatch(std::move(call));
        arrival_order().reading = false;
        dispatch_in_order();
      },
      nullptr);
  g_task_set_task_data(task, call.release(), nullptr);
  g_task_run_in_thread(task, [](GTask* task, gpointer, gpointer data, GCancellable*) {
    auto* call = static_cast<BridgeCall*>(data);
    call->read_error = read_body(*call);
    g_task_return_boolean(task, TRUE);
  });
  g_object_unref(task);
}

void dispatch(std::unique_ptr<BridgeCall> call) {
  struct Pending {
    Pending(WebKitURISchemeRequest* r, std::map<std::string, std::string> h)
        : request(static_cast<WebKitURISchemeRequest*>(g_object_ref(r))), request_headers(std::move(h)) {}
    Pending(const Pending&) = delete;
    Pending& operator=(const Pending&) = delete;
    ~Pending() { g_object_unref(request); }
    WebKitURISchemeRequest* request;
    std::map<std::string, std::string> request_headers;
  };
  // The core's guard makes this answer once; the request lives until the reply goes.
  auto pending = std::make_shared<Pending>(call->request, call->request_headers);
  platform::BridgeReply reply = [pending](platform::BridgeResponse response) {
    finish_request(pending->request, response.status, response.content_type,
                   cors_headers(pending->request_headers), std::move(response.body));
  };
  auto handler = std::move(call->handler);
  platform::BridgeRequest bridge = std::move(call->bridge);
  call.reset();  // drops the stream before the core works on the body
  try {
    handler(std::move(bridge), reply);
  } catch (const std::exception& e) {
    reply(platform::BridgeResponse{500, "text/plain", e.what()});
  }
}

}  // namespace

void GtkMainWindow::on_bridge_request(WebKitURISchemeRequest* request, gpointer data) {
  static_cast<GtkMainWindow*>(data)->start_bridge_call(request);
}

void GtkMainWindow::start_bridge_call(WebKitURISchemeRequest* request) {
  auto headers = request_headers(request);
  const char* raw_method = webkit_uri_scheme_request_get_http_method(request);
  const std::string method = raw_method != nullptr ? raw_method : "GET";

  // Only the page's own origin may call commands; anything else (another site, a
  // navigation typed into the view) is refused before a command runs.
  auto origin = headers.find("origin");
  if (origin == headers.end() || origin->second != k_page_origin) {
    finish_request(request, 403, "text/plain", {}, "commands are only available to the app's page");
    return;
  }
  // The preflight belongs to the transport; every other method goes to the core's guard.
  if (method == "OPTIONS") {
    finish_request(request, 204, "", cors_headers(headers), "");
    return;
  }

  auto call = std::make_unique<BridgeCall>();
  call->request = static_cast<WebKitURISchemeRequest*>(g_object_ref(request));
  const char* path = webkit_uri_scheme_request_get_path(request);
  call->bridge.command = path != nullptr ? path : "";
  if (!call->bridge.command.empty() && call->bridge.command.front() == '/') call->bridge.command.erase(0, 1);
  call->bridge.method = method;
  const std::size_t length_hint = body_size_hint(headers);
  headers.erase(k_length_header);  // a transport detail, not the command's
  call->bridge.headers = headers;
  call->request_headers = std::move(headers);
  call->handler = m_config.on_bridge_request;

  call->stream = webkit_uri_scheme_request_get_http_body(request);
  if (call->stream != nullptr) grow_uninitialised(call->bridge.body, length_hint);
  admit(std::move(call));
}

GtkWindowHost::GtkWindowHost(platform::EventLoop& loop, WindowHostOptions options)
    : m_loop(loop), m_options(std::move(options)) {}

GtkWindowHost::~GtkWindowHost() = default;

void* GtkWindowHost::native_main_window() const {
  return m_main != nullptr && m_main->alive() ? m_main->widget() : nullptr;
}

Result<platform::Window*> GtkWindowHost::create_main_window_impl(const platform::WindowConfig& config) {
  if (m_main != nullptr) return std::unexpected(Error{"the main window already exists"});
  auto window = std::make_unique<GtkMainWindow>(m_loop, m_options, config);
  if (auto created = window->create(); !created) return std::unexpected(created.error());
  m_main = std::move(window);
  return m_main.get();
}

platform::Window* GtkWindowHost::find_impl(const std::string& label) {
  if (m_main == nullptr || !m_main->alive() || m_main->label() != label) return nullptr;
  return m_main.get();
}

}  // namespace varnel::gtk
