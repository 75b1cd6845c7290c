/*
 * Builds the service fixture that live-view tests drive: the hub and the viewing service share one
 * io_context, three accounts are signed in, one machine with at least two displays is marked
 * Online and another is marked Offline. fake_peer stands in for a hub connection. Its send turns
 * each outgoing record back into a target and its arguments, and its abort leaves the hub. Tests
 * request tickets over HTTP, join peers to the hub with connect, and call hub methods with invoke.
 * Queued work runs only when a test calls pump or settle.
 */
#pragma once
// A hub with the viewing service on a service fixture, a recording agent, and viewing
// connections that are fake peers of the hub: what the live-view tests drive.
#include "auth/jwt.hpp"
#include "hub/hub_protocol.hpp"
#include "hub/hub_service.hpp"
#include "hub/viewing_service.hpp"

#include "../unit/service_fixture.hpp"
#include "recording_agent.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace vt::demo::testing {
using json = nlohmann::json;
using namespace std::chrono_literals;

// One viewing connection as the hub sees it: what it was sent, and whether it was dropped.
class fake_peer : public hub_peer {
public:
  // The hub state is kept so that abort can remove this connection from the hub.
  fake_peer(std::string id, std::shared_ptr<hub_state> hub) : m_id(std::move(id)), m_hub(std::move(hub)) {}
  const std::string& connection_id() const override { return m_id; }
  void send(std::shared_ptr<const std::string> record) override {
    auto text = *record;
    // The hub ends each record with its separator, so the separator is stripped before parsing; a
    // record that lacks it is parsed as it is.
    if (!text.empty() && text.back() == hub_record_separator) text.pop_back();
    auto m = json::parse(text);
    // Only the target and the arguments are kept, in arrival order; get throws if a message has no
    // string target.
    received.push_back({m["target"].get<std::string>(), m["arguments"]});
  }
  void abort() override {
    aborted = true;
    // Leaving the hub on abort makes a drop look like a real lost connection, so the hub no longer
    // routes to this id.
    m_hub->leave(m_id);
  }
  // Returns the targets in arrival order, so tests can compare them with an expected list.
  std::vector<std::string> targets() const {
    std::vector<std::string> out;
    for (const auto& [t, _] : received) out.push_back(t);
    return out;
  }

  std::vector<std::pair<std::string, json>> received;
  bool aborted = false;

private:
  std::string m_id;
  std::shared_ptr<hub_state> m_hub;
};

// An accepted result yields "(accepted)" rather than an error text, so a test that expects a
// refusal message fails with a readable value.
inline std::string refusal_of(const hub_method_result& r) { return r ? "(accepted)" : r.error().message; }

struct viewing_fixture : ::testing::Test {
  // With with_agent false, agent stays null and is passed to register_viewing as null.
  explicit viewing_fixture(bool with_agent = true, service_settings settings = testing::test_settings())
      : svc(12, true, std::move(settings)) {
    // ioc is declared before svc, so it is already constructed when the hub and viewing services
    // take it here.
    hub = register_hub(svc.ctx, *svc.state, ioc, hub_options{7, false, 1000ms}, true);
    if (with_agent) agent = std::make_shared<recording_agent>();
    // The viewing service gets the hub's shared state and method table, so its hub methods are
    // reached through hub->methods() in invoke.
    viewing = register_viewing(svc.ctx, *svc.state, ioc, hub->shared_state(), hub->methods(), agent, true);
    admin = svc.sign_in("admin@example.test", "admin-pw");
    super = svc.sign_in("super@example.test", "super-pw");
    monitor = svc.sign_in("monitor@example.test", "monitor-pw");
    // Takes the first machine in the snapshot with two or more displays and copies its display
    // list, so tests can refer to displays[1].
    for (const auto& vm : svc.state->fleet.snapshot())
      if (vm.displays && vm.displays->size() >= 2) {
        vm_id = vm.id;
        displays = *vm.displays;
        break;
      }
    svc.state->fleet.update_status(vm_id, "Online", std::nullopt);
    // Takes the first other id as the machine that must refuse tickets as not connected.
    for (const auto& id : svc.state->fleet.ids())
      if (id != vm_id) {
        offline_id = id;
        break;
      }
    svc.state->fleet.update_status(offline_id, "Offline", std::nullopt);
  }

  // An empty token sends no Authorization header, and a null body sends an empty body rather than
  // the text "null".
  response post(const std::string& target, const json& body, const std::string& token = {}) {
    std::vector<std::pair<std::string, std::string>> h;
    if (!token.empty()) h.emplace_back("Authorization", "Bearer " + token);
    return svc.call(http::verb::post, target, body.is_null() ? std::string{} : body.dump(), h).res;
  }
  json ticket(const std::string& token, const std::string& vm = {}, json body = json::object()) {
    // An empty vm means the fixture's online machine. On a non-200 answer the body is still
    // returned, so the calling test goes on and reports its own checks.
    auto res = post("/api/vms/" + (vm.empty() ? vm_id : vm) + "/stream-ticket", body, token);
    EXPECT_EQ(res.result_int(), 200) << res.body();
    return service_fixture::body(res);
  }
  std::string subject(const std::string& token) {
    // Recovers the account id by verifying the token with the service's signing key at the fixture
    // clock; the optional result is dereferenced.
    return verify_access_token(token, svc.state->settings.jwt_signing_key, svc.now)->sub;
  }
  std::shared_ptr<fake_peer> connect(const std::string& id, const std::string& token) {
    auto p = std::make_shared<fake_peer>(id, hub->shared_state());
    // Every peer joins with the role "Administrator" whatever the account, and peers keeps it
    // alive for the test's length.
    hub->state().join(p, {subject(token), "Administrator", "X"});
    peers.push_back(p);
    return p;
  }
  hub_method_result invoke(const std::string& method, const std::string& connection, const std::string& token,
                           json args) {
    hub_principal who{subject(token), "Administrator", "X"};
    // Calls the registered handler directly, skipping the wire protocol; the method name must be
    // registered, because the lookup result is dereferenced.
    return hub->methods().find(method)->handler(hub_call{connection, who, args});
  }
  // Joins a fresh ticket of `token` on a new connection.
  std::pair<json, std::shared_ptr<fake_peer>> joined(const std::string& token, const std::string& conn) {
    auto t = ticket(token);
    auto p = connect(conn, token);
    // JoinViewingSession takes its arguments as [viewingSessionId, token], both taken from the
    // ticket.
    auto r = invoke("JoinViewingSession", conn, token, {t["viewingSessionId"], t["token"]});
    EXPECT_TRUE(r.has_value()) << (r ? "" : r.error().message);
    return {t, p};
  }
  json session(const std::string& sid) {
    // Scans the test-control session list and returns null when the id is absent.
    auto all = service_fixture::body(svc.get("/__test/viewing/sessions"));
    for (const auto& s : all["sessions"])
      if (s["viewingSessionId"] == sid) return s;
    return nullptr;
  }
  void pump(std::chrono::milliseconds for_at_least = 0ms) {
    // An io_context that has run out of work stays stopped until restarted. run_for gives timers
    // time to fire, then poll runs whatever is already ready.
    ioc.restart();
    if (for_at_least > 0ms) ioc.run_for(for_at_least);
    ioc.poll();
  }
  // Runs the loop until `done` holds; the bound only guards against a hang on a busy machine.
  bool settle(const std::function<bool()>& done) {
    // Each pass runs at most one handler, for up to 5 ms. The final done() result is returned, so
    // a timeout shows up as false.
    ioc.restart();
    auto until = std::chrono::steady_clock::now() + 5s;
    while (!done() && std::chrono::steady_clock::now() < until) ioc.run_one_for(5ms);
    return done();
  }
  json presence(const std::string& vm) {
    // Presence is always read with super's token.
    return service_fixture::body(svc.get("/api/vms/" + vm + "/presence", super));
  }

  // Declared first, so it is destroyed last, after svc, hub and viewing, which were given it.
  boost::asio::io_context ioc;
  service_fixture svc;
  std::shared_ptr<hub_service> hub;
  std::shared_ptr<recording_agent> agent;
  std::shared_ptr<viewing_service> viewing;
  // Holds every connected peer; peers.back() is the most recent connection.
  std::vector<std::shared_ptr<fake_peer>> peers;
  std::string admin, super, monitor, vm_id, offline_id;
  std::vector<vm_display> displays;
};
}  // namespace vt::demo::testing
