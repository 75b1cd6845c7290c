// Requests per second for one 200-record page of /api/vms over keep-alive
// connections, then the time of the fleet's 30-day activity summary with a large
// fleet, against the real server on a loopback port. Prints figures only.
//   demo_bench [connections] [seconds] [fleet for /api/vms] [fleet for the summary]
#include "app/service_app.hpp"
#include "config/settings.hpp"
#include "state/fleet_store.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

using namespace vt::demo;
using tcp = net::ip::tcp;

namespace {
// Signs in over a short-lived connection of its own and returns the accessToken field of the JSON
// answer, which the timed requests send as a Bearer header. A body that is not JSON, or one
// without accessToken, throws from parse or at.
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

// The first 30-day summary of the whole fleet (which plans every machine's days) and
// the median of the next ones, over one keep-alive connection.
int time_summary(std::size_t fleet, const service_settings& settings) {
  service_options o;
  // Port 0 lets the server pick a free port; start returns the port it chose.
  o.port = 0;
  o.fleet_size = fleet;
  o.simulate = false;
  o.ui_dir.clear();
  service_app app{o, settings};
  auto port = app.start();
  // The server runs on its own thread so this thread can act as the client; stop followed by join
  // ends it.
  std::thread server([&] { app.run(false); });
  auto token = sign_in(port, "super@varnelteam.test", "Super!Demo2024");
  net::io_context io;
  tcp::socket s{io};
  s.connect({net::ip::make_address("127.0.0.1"), port});
  beast::flat_buffer buf;
  std::vector<double> took;
  std::int64_t tracked = 0;
  bool failed = false;
  // Six runs: the first is reported on its own and the other five give the median. The loop stops
  // at the first answer that is not 200.
  for (int run = 0; run < 6 && !failed; ++run) {
    auto now = std::chrono::system_clock::now();
    // The window is recomputed for each run and is always the 720 hours (30 days) ending now.
    auto target = "/api/activity/summary?fromUtc=" + format_utc(now - std::chrono::hours{720}) +
                  "&toUtc=" + format_utc(now) + "&topApplications=10";
    request req{http::verb::get, target, 11};
    req.set(http::field::host, "127.0.0.1");
    req.set(http::field::authorization, "Bearer " + token);
    req.prepare_payload();
    // Only the write and the read are timed, not building the request.
    auto started = std::chrono::steady_clock::now();
    http::write(s, req);
    response res;
    http::read(s, buf, res);
    took.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count());
    failed = res.result_int() != 200;
    // totalSeconds comes from the last successful answer and is printed in whole hours, so 90000 s
    // prints as 25.
    if (!failed) tracked = nlohmann::json::parse(res.body()).at("totalSeconds").get<std::int64_t>();
  }
  app.stop();
  server.join();
  if (failed) {
    std::fprintf(stderr, "a summary request failed\n");
    return 1;
  }
  // The first call is dropped. With six runs, warm holds five times, and after sorting warm[2] is
  // the middle one.
  std::vector<double> warm(took.begin() + 1, took.end());
  std::ranges::sort(warm);
  std::printf("GET /api/activity/summary over 30 days, whole fleet\n");
  std::printf("  fleet size            %zu\n", fleet);
  std::printf("  tracked hours         %lld\n", static_cast<long long>(tracked / 3600));
  std::printf("  first call            %.1f ms\n", took.front());
  std::printf("  median of next %zu     %.1f ms (goal under 500 ms)\n", warm.size(), warm[warm.size() / 2]);
  return 0;
}
}  // namespace

int main(int argc, char** argv) {
  // Defaults are 2 connections, 5 seconds, 450 machines for /api/vms and 5000 for the summary.
  int connections = argc > 1 ? std::atoi(argv[1]) : 2;
  int seconds_to_run = argc > 2 ? std::atoi(argv[2]) : 5;
  std::size_t fleet = argc > 3 ? static_cast<std::size_t>(std::atoi(argv[3])) : 450;
  std::size_t summary_fleet = argc > 4 ? static_cast<std::size_t>(std::atoi(argv[4])) : 5000;
  // VT_DEMO_SETTINGS, when set, overrides the built-in settings path. If loading fails, the error
  // is printed and the program exits with 2.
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
  service_app app{o, *settings};
  auto port = app.start();
  std::thread server([&] { app.run(false); });

  auto token = sign_in(port, "super@varnelteam.test", "Super!Demo2024");
  // These counters are shared by every client thread, which is why each one is atomic.
  std::atomic<long> done{0};
  std::atomic<long> bytes{0};
  std::atomic<bool> failed{false};
  // All clients share one deadline. A request started just before it still completes, so the
  // elapsed time measured after the joins can slightly exceed seconds_to_run.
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
        // A write or read error, a status other than 200, or an answer that does not keep the
        // connection alive ends this client and marks the run as failed. The other clients keep
        // going until the deadline.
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
  // Each connection has one request in flight at a time, so mean latency is elapsed × connections
  // / done. For example, 5 s × 2 / 10000 requests gives 1.000 ms.
  std::printf("  mean latency          %.3f ms\n",
              done ? elapsed * 1000.0 * connections / static_cast<double>(done.load()) : 0.0);
  // The summary timing starts only after this server has stopped, on a fresh server sized
  // summary_fleet, and its return value becomes the program's exit code.
  return time_summary(summary_fleet, *settings);
}
