// The real server on a free loopback port, spoken to over TCP.
#include "app/service_app.hpp"
#include "service_fixture.hpp"

#include <atomic>
#include <thread>

namespace vt::demo::testing {
namespace {
using tcp = net::ip::tcp;

class LoopbackServer : public ::testing::Test {
protected:
  void SetUp() override {
    service_options o;
    o.port = 0;
    o.test_control = true;
    o.simulate = false;
    o.fleet_size = 12;
    o.ui_dir.clear();
    app = std::make_unique<service_app>(o, test_settings());
    app->context().websocket_handlers["/ws/echo-target"] = [this](beast::tcp_stream&& stream, request&& req) {
      upgraded_target = std::string{req.target()};
      beast::error_code ec;
      stream.socket().shutdown(tcp::socket::shutdown_both, ec);
    };
    port = app->start();
    runner = std::thread([this] { app->run(false); });
  }
  void TearDown() override {
    app->stop();
    runner.join();
  }

  tcp::socket connect() {
    tcp::socket s{client_io};
    s.connect({net::ip::make_address("127.0.0.1"), port});
    return s;
  }

  static response exchange(tcp::socket& s, request req, beast::error_code& ec) {
    req.set(http::field::host, "127.0.0.1");
    req.prepare_payload();
    http::write(s, req, ec);
    response res;
    if (ec) return res;
    beast::flat_buffer buf;
    http::read(s, buf, res, ec);
    return res;
  }

  std::unique_ptr<service_app> app;
  std::thread runner;
  unsigned short port = 0;
  net::io_context client_io;
  std::string upgraded_target;
};

TEST_F(LoopbackServer, KeepAliveServesSeveralRequestsOnOneConnection) {
  auto s = connect();
  for (int i = 0; i < 3; ++i) {
    beast::error_code ec;
    auto res = exchange(s, request{http::verb::get, "/api/auth/sso/connections", 11}, ec);
    ASSERT_FALSE(ec) << ec.message();
    EXPECT_EQ(res.result_int(), 200);
    EXPECT_TRUE(res.keep_alive());
    EXPECT_TRUE(nlohmann::json::parse(res.body()).is_array());
  }
}

TEST_F(LoopbackServer, OversizedBodyIsRefusedWith413AndTheConnectionCloses) {
  auto s = connect();
  request req{http::verb::post, "/api/auth/login", 11};
  req.set(http::field::content_type, "application/json");
  req.body() = "{\"email\":\"" + std::string(1024 * 1024 + 10, 'a') + "\"}";
  beast::error_code ec;
  auto res = exchange(s, std::move(req), ec);
  // The server may close while the client still writes; the answer is read when it got through.
  if (!ec) {
    EXPECT_EQ(res.result_int(), 413);
    EXPECT_EQ(nlohmann::json::parse(res.body())["code"], "body_too_large");
    EXPECT_FALSE(res.keep_alive());
  } else {
    EXPECT_TRUE(ec == net::error::connection_reset || ec == net::error::broken_pipe) << ec.message();
  }
  // The service is still there for the next caller.
  auto s2 = connect();
  auto ok = exchange(s2, request{http::verb::get, "/api/auth/sso/connections", 11}, ec);
  ASSERT_FALSE(ec);
  EXPECT_EQ(ok.result_int(), 200);
}

TEST_F(LoopbackServer, MalformedJsonPreflightAndUnknownPathAnswerOverTheWire) {
  auto s = connect();
  beast::error_code ec;
  request bad{http::verb::post, "/api/auth/login", 11};
  bad.set(http::field::content_type, "application/json");
  bad.body() = "{\"email\": \"x\", ";
  auto r1 = exchange(s, std::move(bad), ec);
  ASSERT_FALSE(ec);
  EXPECT_EQ(r1.result_int(), 400);
  EXPECT_EQ(nlohmann::json::parse(r1.body())["code"], "invalid_json");

  request pre{http::verb::options, "/api/vms", 11};
  pre.set(http::field::origin, "varnelteam://localhost");
  pre.set(http::field::access_control_request_method, "GET");
  pre.set(http::field::access_control_request_headers, "authorization,x-varnelteam-client");
  auto r2 = exchange(s, std::move(pre), ec);
  ASSERT_FALSE(ec);
  EXPECT_EQ(r2.result_int(), 204);
  EXPECT_EQ(r2[http::field::access_control_allow_origin], "varnelteam://localhost");

  auto r3 = exchange(s, request{http::verb::get, "/api/nothing/here", 11}, ec);
  ASSERT_FALSE(ec);
  EXPECT_EQ(r3.result_int(), 404);
  EXPECT_EQ(nlohmann::json::parse(r3.body())["message"], "Not found.");
}

TEST_F(LoopbackServer, GarbageOnTheWireGetsA400AndAHangUp) {
  auto s = connect();
  net::write(s, net::buffer(std::string{"BLAH /api/vms HTTP/9.9\r\n\r\n"}));
  beast::flat_buffer buf;
  response res;
  beast::error_code ec;
  http::read(s, buf, res, ec);
  ASSERT_FALSE(ec) << ec.message();
  EXPECT_EQ(res.result_int(), 400);
  http::read(s, buf, res, ec);
  EXPECT_TRUE(ec) << "the connection is closed after a malformed request";
}

TEST_F(LoopbackServer, TruncatedAnswerIsCutShortAndLatencyStillAnswers) {
  auto s = connect();
  beast::error_code ec;
  request fault{http::verb::post, "/__test/fault", 11};
  fault.body() = R"({"path":"/api/auth/sso/connections","count":1,"truncate":true})";
  ASSERT_EQ(exchange(s, std::move(fault), ec).result_int(), 204);
  request slow{http::verb::post, "/__test/latency", 11};
  slow.body() = R"({"path":"/api/varneldns/status","ms":50})";
  ASSERT_EQ(exchange(s, std::move(slow), ec).result_int(), 204);

  auto cut = exchange(s, request{http::verb::get, "/api/auth/sso/connections", 11}, ec);
  EXPECT_EQ(ec, http::error::partial_message) << ec.message();

  auto s2 = connect();
  auto delayed = exchange(s2, request{http::verb::get, "/api/varneldns/status", 11}, ec);
  ASSERT_FALSE(ec);
  EXPECT_EQ(delayed.result_int(), 401) << "the delay holds the answer back, it does not change it";
  auto next = exchange(s2, request{http::verb::get, "/api/auth/sso/connections", 11}, ec);
  ASSERT_FALSE(ec);
  EXPECT_EQ(next.result_int(), 200) << "the connection goes on after a delayed answer";
}

TEST_F(LoopbackServer, WebSocketUpgradeReachesTheRegisteredHandlerWithItsQuery) {
  auto s = connect();
  request up{http::verb::get, "/ws/echo-target?id=abc&access_token=t0k", 11};
  up.set(http::field::host, "127.0.0.1");
  up.set(http::field::upgrade, "websocket");
  up.set(http::field::connection, "Upgrade");
  up.set(http::field::sec_websocket_key, "dGhlIHNhbXBsZSBub25jZQ==");
  up.set(http::field::sec_websocket_version, "13");
  http::write(s, up);
  beast::flat_buffer buf;
  response res;
  beast::error_code ec;
  http::read(s, buf, res, ec);
  EXPECT_TRUE(ec) << "the handler took the stream and hung up without an HTTP answer";
  EXPECT_EQ(upgraded_target, "/ws/echo-target?id=abc&access_token=t0k");

  auto s2 = connect();
  up.target("/ws/unknown");
  http::write(s2, up);
  response nf;
  http::read(s2, buf, nf, ec);
  ASSERT_FALSE(ec);
  EXPECT_EQ(nf.result_int(), 404);

  auto s3 = connect();
  up.target("/ws/echo-target");
  up.set(http::field::origin, "https://evil.example");
  http::write(s3, up);
  response forbidden;
  http::read(s3, buf, forbidden, ec);
  ASSERT_FALSE(ec);
  EXPECT_EQ(forbidden.result_int(), 403);
}
}  // namespace
}  // namespace vt::demo::testing
