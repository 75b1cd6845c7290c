// Requests per second for one 200-record page of /api/vms over keep-alive
// connections, against the real server on a loopback port. Prints figures only.
#include "app/service_app.hpp"
#include "config/settings.hpp"

#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

using namespace vt::demo;
using tcp = net::ip::tcp;

namespace {
std::string sign_in(unsigned short port, const std::string& email, const std::string& password) {
  net::io_context io;
  tcp::socket s{io};
  s.connect({net::ip::make_address("127.0.0.1"), port});
  request req{http::verb::post, "/api/auth/login", 11};
  req.set(http::field::host, "127.0.0.1");
  req.set(http::field::content_type, "application/json");
  req.body() = nlohmann::json{{"email", email}, {"password", password}, {"totpCode", nullptr}}.dump();
  req.prepare_payload();
  http::write(s, req);
  beast::flat_buffer buf;
  response res;
  http::read(s, buf, res);
  return nlohmann::json::parse(res.body()).at("accessToken").get<std::string>();
}
}  // namespace

int main(int argc, char** argv) {
  int connections = argc > 1 ? std::atoi(argv[1]) : 2;
  int seconds_to_run = argc > 2 ? std::atoi(argv[2]) : 5;
  std::size_t fleet = argc > 3 ? static_cast<std::size_t>(std::atoi(argv[3])) : 450;
  const char* settings_path = std::getenv("VT_DEMO_SETTINGS");
  auto settings = load_settings(settings_path ? settings_path : VT_DEMO_SETTINGS_FILE);
  if (!settings) {
    std::fprintf(stderr, "%s\n", settings.error().c_str());
    return 2;
  }
  service_options o;
  o.port = 0;
  o.fleet_size = fleet;
  o.simulate = false;
  o.ui_dir.clear();
  service_app app{o, std::move(*settings)};
  auto port = app.start();
  std::thread server([&] { app.run(false); });

  auto token = sign_in(port, "super@varnelteam.test", "Super!Demo2024");
  std::atomic<long> done{0};
  std::atomic<long> bytes{0};
  std::atomic<bool> failed{false};
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds_to_run);
  auto started = std::chrono::steady_clock::now();
  std::vector<std::thread> clients;
  for (int c = 0; c < connections; ++c)
    clients.emplace_back([&] {
      net::io_context io;
      tcp::socket s{io};
      s.connect({net::ip::make_address("127.0.0.1"), port});
      request req{http::verb::get, "/api/vms?page=1&pageSize=200", 11};
      req.set(http::field::host, "127.0.0.1");
      req.set(http::field::authorization, "Bearer " + token);
      req.set("X-VarnelTeam-Client", "admin-web (web)");
      req.prepare_payload();
      beast::flat_buffer buf;
      while (std::chrono::steady_clock::now() < deadline) {
        beast::error_code ec;
        http::write(s, req, ec);
        response res;
        if (!ec) http::read(s, buf, res, ec);
        if (ec || res.result_int() != 200 || !res.keep_alive()) {
          failed = true;
          return;
        }
        bytes += static_cast<long>(res.body().size());
        ++done;
      }
    });
  for (auto& t : clients) t.join();
  double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  app.stop();
  server.join();
  if (failed) {
    std::fprintf(stderr, "a request failed\n");
    return 1;
  }
  std::printf("GET /api/vms?page=1&pageSize=200 over keep-alive\n");
  std::printf("  fleet size            %zu\n", fleet);
  std::printf("  connections           %d\n", connections);
  std::printf("  requests              %ld in %.2f s\n", done.load(), elapsed);
  std::printf("  requests per second   %.0f\n", static_cast<double>(done.load()) / elapsed);
  std::printf("  bytes per answer      %ld\n", done ? bytes.load() / done.load() : 0);
  std::printf("  mean latency          %.3f ms\n",
              done ? elapsed * 1000.0 * connections / static_cast<double>(done.load()) : 0.0);
  return 0;
}
