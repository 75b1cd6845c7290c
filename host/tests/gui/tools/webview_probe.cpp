// A window from the desktop backend with a bare page and an echoing bridge, for tests of
// the backend itself: the transport of command calls (method, headers, raw bodies, status
// codes) and the web view's persistent cookies, without the host's page or its policy.
//
// Commands: "echo" answers {command, method, headers, size, sha256} of the request;
// "status" answers the status and text given in the headers x-status / x-text;
// "size" answers only the body's size (for measuring the transport alone).
// Calls pass the host's guard first, so a method other than POST is refused.

#include "bridge/command_table.hpp"
#include "gtk_platform.hpp"

#include <glib.h>
#include <nlohmann/json.hpp>
#include <openssl/evp.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string sha256_hex(const std::string& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
  std::string hex;
  char pair[3];
  for (unsigned int i = 0; i < length; ++i) {
    std::snprintf(pair, sizeof pair, "%02x", digest[i]);
    hex += pair;
  }
  return hex;
}

constexpr const char* k_page =
    "<!doctype html><html><head><meta charset=\"utf-8\"><title>VarnelTeam probe</title>"
    "</head><body><p>probe</p></body></html>";

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  varnel::gtk::WindowHostOptions options;
  options.data_dir = std::string(g_get_user_data_dir()) + "/com.varnelpro.screenmonitor";
  options.cache_dir = std::string(g_get_user_cache_dir()) + "/com.varnelpro.screenmonitor";
  for (const auto& arg : args)
    if (arg == "--automation") options.automation = true;

  varnel::gtk::GtkEventLoop loop;
  varnel::gtk::GtkWindowHost windows(loop, options);

  varnel::platform::WindowConfig config;
  config.label = "main";
  config.title = "VarnelTeam probe";
  config.serve_asset = [](const std::string&) {
    return varnel::platform::PageAsset{"text/html", k_page, {}};
  };
  config.on_close_request = [] { return true; };
  config.on_bridge_request = [](varnel::platform::BridgeRequest request,
                                varnel::platform::BridgeReply transport) {
    // Behind the host's own guard, as every command is.
    auto guarded = varnel::guard_call(request, std::move(transport));
    if (!guarded) return;
    const varnel::platform::BridgeReply& reply = *guarded;
    if (request.command == "status") {
      const int status = std::stoi(request.headers.count("x-status") ? request.headers["x-status"] : "500");
      reply({status, "text/plain", request.headers.count("x-text") ? request.headers["x-text"] : ""});
      return;
    }
    if (request.command == "size") {
      reply({200, "application/json", std::to_string(request.body.size())});
      return;
    }
    nlohmann::json answer{{"command", request.command},
                          {"method", request.method},
                          {"headers", request.headers},
                          {"size", request.body.size()},
                          {"sha256", sha256_hex(request.body)}};
    reply({200, "application/json", answer.dump()});
  };

  auto code = loop.run([&]() -> varnel::Result<void> {
    auto window = windows.create_main_window(config);
    if (!window) return std::unexpected(window.error());
    return {};
  });
  if (!code) {
    std::fprintf(stderr, "probe: %s\n", code.error().c_str());
    return 1;
  }
  return *code;
}
