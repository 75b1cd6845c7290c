// The calls behind the fleet pages: registration, the machine's own actions
// (disconnect, delete, uninstall password, enrolment tokens, presence), who may make
// them, and the audit entries they leave.
#include "service_fixture.hpp"

#include <set>

namespace vt::demo::testing {
namespace {
using namespace std::chrono;
using nlohmann::json;

// Test base that signs in three roles once per test, so every case can call as a super
// administrator, an administrator or a read-only monitor. The seeded fleet size defaults to 40,
// and the counts 40u, 39 and 41 below depend on it.
struct fleet_fixture : service_fixture {
  std::string super_token, admin_token, monitor_token;

  // The size goes to service_fixture first, so the sign-ins run against its freshly seeded users.
  explicit fleet_fixture(std::size_t size = 40) : service_fixture(size) {
    super_token = sign_in("super@example.test", "super-pw");
    admin_token = sign_in("admin@example.test", "admin-pw");
    monitor_token = sign_in("monitor@example.test", "monitor-pw");
  }

  // Sends a request with an optional bearer token and returns only the response. An empty token
  // sends no Authorization header, which is how the access tests reach the 401 path.
  response send(http::verb method, const std::string& target, const std::string& token,
                std::string body = {}) {
    std::vector<std::pair<std::string, std::string>> h;
    if (!token.empty()) h.emplace_back("Authorization", "Bearer " + token);
    return call(method, target, std::move(body), h).res;
  }

  // Id of the seeded machine at a position in the fleet. at() throws past the end, so an index
  // such as 7 needs at least eight seeded machines.
  std::string vm_id(std::size_t index) const { return state->fleet.at(index)->id; }

  // Looks one machine up in the list as the super administrator, reading up to 500 items. It
  // returns JSON null when the id is absent, which the deletion tests use to see a machine leave
  // the list.
  json list_item(const std::string& id) {
    auto page = body(get("/api/vms?pageSize=500", super_token));
    for (const auto& item : page["items"])
      if (item["id"] == id) return item;
    return nullptr;
  }

  // The events of one machine, newest first.
  json events_of(const std::string& id, int page_size = 200) {
    // Filters the audit list by machine and returns only the items array, so callers read [0] as
    // the newest event and size() as a count. The count is capped at page_size.
    return body(get("/api/audit-events?virtualMachineId=" + id + "&pageSize=" + std::to_string(page_size),
                    super_token))["items"];
  }
};

// Builds a body that passes every check, so a test can change one field and the refusal has a
// single cause. The empty displays array is what the new-machine test expects back.
json registration(std::string name, std::string address, std::string employee = "Amélie Dubois") {
  return json{{"name", std::move(name)},
              {"employeeName", std::move(employee)},
              {"department", "Engineering"},
              {"operatingSystem", "Windows 11 Pro"},
              {"tailscaleAddress", std::move(address)},
              {"agentVersion", "2.4.1"},
              {"displays", json::array()}};
}

// Table-driven: each body is posted once and its status checked. A refused body must leave the
// fleet count unchanged, and its message must contain the expected phrase.
TEST(VmRegistration, AddressesOutsideTheTailscaleRangeAndBlankFieldsAreRefusedWithAMessage) {
  fleet_fixture fx;
  struct rcase {
    json body;
    int status;
    std::string message_part;
  };
  // Copies the base body and puts a value of another JSON type into one key, to reach the type
  // checks rather than the text checks.
  auto with = [](json b, const char* key, json v) {
    b[key] = std::move(v);
    return b;
  };
  const std::vector<rcase> cases = {
      {registration("ENG-A", "100.64.0.0"), 201, ""},
      {registration("ENG-B", "100.127.255.255"), 201, ""},
      {registration("ENG-C", "  100.100.7.9  "), 201, ""},
      {registration("ENG-D", "100.63.255.255"), 400, "outside the Tailscale range"},
      {registration("ENG-E", "100.128.0.1"), 400, "outside the Tailscale range"},
      {registration("ENG-F", "101.64.0.1"), 400, "outside the Tailscale range"},
      {registration("ENG-G", "100.64..1"), 400, "outside the Tailscale range"},
      {registration("ENG-H", "100.64.0.1.5"), 400, "outside the Tailscale range"},
      {registration("ENG-I", "100.64.0.256"), 400, "outside the Tailscale range"},
      {registration("ENG-J", "100.64.0"), 400, "outside the Tailscale range"},
      {registration("ENG-K", "100.64.0.-1"), 400, "outside the Tailscale range"},
      {registration("ENG-L", "100.64.0.0001"), 400, "outside the Tailscale range"},
      {registration("ENG-M", "100.64.0.1a"), 400, "outside the Tailscale range"},
      {registration("ENG-N", ""), 400, "Tailscale IP is required"},
      {registration("ENG-O", "   "), 400, "Tailscale IP is required"},
      {registration("", "100.64.1.1"), 400, "VM name is required"},
      {registration("   ", "100.64.1.1"), 400, "VM name is required"},
      {registration("ENG-P", "100.64.1.1", "  "), 400, "employee name is required"},
      {with(registration("ENG-Q", "100.64.1.1"), "name", 42), 400, "\"name\" must be a text"},
      {with(registration("ENG-R", "100.64.1.1"), "tailscaleAddress", json::array()), 400,
       "\"tailscaleAddress\" must be a text"},
      {with(registration("ENG-S", "100.64.1.1"), "displays", "none"), 400, "\"displays\" must be a list"},
      {with(registration("ENG-T", "100.64.1.1"), "name", std::string(65, 'x')), 400, "at most 64 characters"},
  };
  // All cases share one fixture, so accepted ones grow the fleet. The count is read before each
  // post, so each check covers only its own case. Every name differs, so no case meets the
  // duplicate-name conflict.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body.dump());
    auto before = fx.state->fleet.size();
    auto res = fx.send(http::verb::post, "/api/vms", fx.super_token, c.body.dump());
    // ASSERT stops at a wrong status, so the message check never reads a body of the wrong shape.
    ASSERT_EQ(res.result_int(), c.status) << res.body();
    auto b = service_fixture::body(res);
    if (c.status == 201) {
      EXPECT_EQ(fx.state->fleet.size(), before + 1);
      continue;
    }
    // A refusal adds nothing, and its message must contain the case's phrase, e.g. "at most 64
    // characters" for a 65-character name.
    EXPECT_EQ(fx.state->fleet.size(), before);
    EXPECT_NE(b["message"].get<std::string>().find(c.message_part), std::string::npos) << b["message"];
  }
}

// Two-, three- and four-byte letters and combining marks each count as one character.
struct text_unit {
  // Label used only in the trace output.
  const char* name;
  std::string first;  // the first character
  std::string more;   // every further one
};
// Every unit adds exactly one code point per repetition. For combining marks, text_of(unit, 3)
// gives an e followed by two accents: three counted characters, though they show as one letter.
const std::vector<text_unit> text_units = {
    {"Cyrillic", "Ж", "Ж"}, {"CJK", "漢", "漢"}, {"emoji", "😀", "😀"}, {"combining marks", "e", "\u0301"}};

// Returns exactly the given number of characters: zero gives an empty string, otherwise first,
// then characters − 1 copies of more. E.g. the emoji unit with 3 gives three four-byte characters,
// 12 bytes in all.
std::string text_of(const text_unit& unit, std::size_t characters) {
  std::string out = characters ? unit.first : "";
  for (std::size_t i = 1; i < characters; ++i) out += unit.more;
  return out;
}

// For each limited field and each kind of multi-byte text, sends exactly the limit and one over.
// The text at the limit is always longer than the limit in bytes, e.g. 64 emoji are 256 bytes, so
// a byte count would wrongly refuse it.
TEST(VmRegistration, FieldLimitsCountCharactersNotBytes) {
  fleet_fixture fx;
  struct limit_case {
    const char* key;
    const char* label;
    std::size_t limit;
  };
  const std::vector<limit_case> limits = {{"name", "VM name", 64},
                                          {"employeeName", "employee name", 120},
                                          {"department", "department", 80},
                                          {"operatingSystem", "operating system", 80},
                                          {"tailscaleAddress", "Tailscale IP", 64},
                                          {"agentVersion", "agent version", 32}};
  // Keeps every registration name unique across all the loops, so no case fails on a duplicate
  // name.
  int serial = 0;
  for (const auto& l : limits) {
    for (const auto& unit : text_units) {
      // Tests the boundary from both sides: limit is accepted, limit + 1 is refused.
      for (const std::size_t characters : {l.limit, l.limit + 1}) {
        SCOPED_TRACE(std::string{l.key} + ", " + unit.name + ", " + std::to_string(characters));
        auto body = registration("LEN-" + std::to_string(++serial), "100.64.9.9");
        body[l.key] = text_of(unit, characters);
        auto res = fx.send(http::verb::post, "/api/vms", fx.super_token, body.dump());
        auto message = service_fixture::body(res).value("message", "");
        if (characters > l.limit) {
          EXPECT_EQ(res.result_int(), 400);
          // The message is exact: the label and limit fill a fixed sentence, e.g. "The VM name may
          // be at most 64 characters long."
          EXPECT_EQ(message, "The " + std::string{l.label} + " may be at most " + std::to_string(l.limit) +
                                 " characters long.");
        } else if (std::string_view{l.key} == "tailscaleAddress") {
          EXPECT_NE(message.find("outside the Tailscale range"), std::string::npos) << "the length passed";
        } else {
          EXPECT_EQ(res.result_int(), 201) << message;
        }
      }
    }
  }
}

// Splices a broken byte into the text after serialising, since the JSON library would not emit it
// itself. The service must answer 400 with a non-empty message and add no machine.
TEST(VmRegistration, TextThatIsNotUtf8IsRefusedWithAClearMessage) {
  fleet_fixture fx;
  auto body = registration("ENG-UTF", "100.64.9.9").dump();
  // 7 is the length of "ENG-UTF", the text being replaced.
  body.replace(body.find("ENG-UTF"), 7, "ENG-\xD0");  // a Cyrillic letter cut after its first byte
  auto res = fx.send(http::verb::post, "/api/vms", fx.super_token, body);
  EXPECT_EQ(res.result_int(), 400);
  EXPECT_FALSE(service_fixture::body(res).value("message", "").empty()) << res.body();
  // 40 is the fixture's default seeded count, so no machine was added.
  EXPECT_EQ(fx.state->fleet.size(), 40u);
}

TEST(VmRegistration, ANameOfFortyCyrillicLettersIsTaken) {
  fleet_fixture fx;
  // 40 Cyrillic letters are 80 bytes: over the 64-character name limit if counted as bytes, under
  // it when counted as characters.
  auto res = fx.send(http::verb::post, "/api/vms", fx.super_token,
                     registration(text_of(text_units[0], 40), "100.64.9.9").dump());
  EXPECT_EQ(res.result_int(), 201) << res.body();
}

// Checks what a fresh registration stores: trimmed text, the Connecting status, the NotEnrolled
// state, no last contact, a generated code, and one audit event.
TEST(VmRegistration, NewMachineJoinsTheListConnectingAndNotEnrolledWithTrimmedFields) {
  fleet_fixture fx;
  auto res = fx.send(http::verb::post, "/api/vms", fx.super_token,
                     registration("  Finance-WorkStation-07 ", " 100.65.3.4 ").dump());
  ASSERT_EQ(res.result_int(), 201) << res.body();
  auto created = service_fixture::body(res);
  // Found through the list rather than the create response, so the test sees what was stored.
  auto item = fx.list_item(created["id"]);
  ASSERT_TRUE(item.is_object());
  EXPECT_EQ(item["name"], "Finance-WorkStation-07");
  EXPECT_EQ(item["tailscaleAddress"], "100.65.3.4");
  EXPECT_EQ(item["status"], "Connecting");
  EXPECT_EQ(item["enrollmentState"], "NotEnrolled");
  EXPECT_EQ(item["employeeName"], "Amélie Dubois");
  EXPECT_EQ(item["displays"], json::array());
  EXPECT_TRUE(item["lastSeenUtc"].is_null());
  EXPECT_EQ(item["vmCode"], "E-1041");  // department initials, the number after the seeded 40
  // 41 is the 40 seeded plus this one.
  EXPECT_EQ(fx.body(fx.get("/api/vms", fx.super_token))["totalCount"], 41);
  auto events = fx.events_of(created["id"]);
  // Registration leaves exactly one event on the new id, with the signed-in super administrator as
  // its actor.
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0]["eventType"], "VmRegistered");
  EXPECT_EQ(events[0]["actorId"], "super");
}

// Names are compared after trimming and regardless of case. The conflict answers 409 with the code
// duplicate_name.
TEST(VmRegistration, ADuplicateNameIsRefusedWithConflictWhateverItsCase) {
  fleet_fixture fx;
  auto existing = fx.state->fleet.at(3)->name;
  auto lower = existing;
  // Lowercases byte by byte. The unsigned char cast keeps std::tolower defined for bytes above
  // 127, and non-ASCII letters are left as they are.
  for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // Three spellings of the taken name: as stored, lowercased, and padded with spaces.
  for (const auto& name : {existing, lower, " " + existing + " "}) {
    SCOPED_TRACE(name);
    auto res = fx.send(http::verb::post, "/api/vms", fx.super_token, registration(name, "100.64.9.9").dump());
    ASSERT_EQ(res.result_int(), 409) << res.body();
    auto b = service_fixture::body(res);
    EXPECT_EQ(b["code"], "duplicate_name");
    EXPECT_NE(b["message"].get<std::string>().find("already exists"), std::string::npos);
  }
  EXPECT_EQ(fx.state->fleet.size(), 40u);
  // The first registration of a new name wins; the second of the same name is refused.
  EXPECT_EQ(fx.send(http::verb::post, "/api/vms", fx.super_token, registration("Lab-1", "100.64.9.9").dump())
                .result_int(),
            201);
  // A different address does not help: "LAB-1" clashes with "Lab-1", so uniqueness is by name
  // alone.
  EXPECT_EQ(fx.send(http::verb::post, "/api/vms", fx.super_token, registration("LAB-1", "100.64.9.10").dump())
                .result_int(),
            409);
}

TEST(VmAccess, MachineActionsAreRefusedToEveryoneButSuperAdministrators) {
  fleet_fixture fx;
  auto id = fx.vm_id(5);
  // Read before the refused calls, so the final check would catch a refused disconnect that still
  // took effect.
  auto status_before = fx.list_item(id)["status"];
  struct acase {
    http::verb method;
    std::string path;
    std::string body;
    int admin_status;    // the Administrator
    int monitor_status;  // the Read-Only Monitor
  };
  // Every machine action is 403 for both roles. Presence is readable by an administrator, and an
  // administrator may register (201) while the monitor may not.
  const std::vector<acase> cases = {
      {http::verb::post, "/api/vms/" + id + "/disconnect", "", 403, 403},
      {http::verb::delete_, "/api/vms/" + id, "", 403, 403},
      {http::verb::get, "/api/vms/" + id + "/uninstall-password", "", 403, 403},
      {http::verb::put, "/api/vms/" + id + "/uninstall-password", R"({"password":"secret-1"})", 403, 403},
      {http::verb::post, "/api/vms/" + id + "/enrollment-tokens", "", 403, 403},
      {http::verb::get, "/api/vms/" + id + "/certificates", "", 403, 403},
      {http::verb::post, "/api/vms/" + id + "/certificates", "", 403, 403},
      {http::verb::post, "/api/vms/certificates/any-id/revoke", "", 403, 403},
      // Shown on pages an Administrator has too.
      {http::verb::get, "/api/vms/" + id + "/presence", "", 200, 403},
      {http::verb::post, "/api/vms", registration("Reg-From-Employees", "100.64.8.8").dump(), 201, 403},
  };
  // Three callers per call: no token must give 401, then the monitor, then the administrator. For
  // registration, the order means the refused monitor post must not take the name before the
  // administrator's post succeeds.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    auto none = fx.send(c.method, c.path, "", c.body);
    EXPECT_EQ(none.result_int(), 401);
    auto monitor = fx.send(c.method, c.path, fx.monitor_token, c.body);
    EXPECT_EQ(monitor.result_int(), c.monitor_status) << monitor.body();
    auto admin = fx.send(c.method, c.path, fx.admin_token, c.body);
    EXPECT_EQ(admin.result_int(), c.admin_status) << admin.body();
    // The refusals of the administrator all share one fixed sentence.
    if (c.admin_status == 403) {
      EXPECT_EQ(service_fixture::body(admin)["message"], "Only a super administrator can do this.");
    }
  }
  // Nothing was changed by the refused calls.
  EXPECT_EQ(fx.list_item(id)["status"], status_before);
  // The certificate list of machine 5 is still empty, so the refused POST issued nothing.
  EXPECT_EQ(service_fixture::body(fx.get("/api/vms/" + id + "/certificates", fx.super_token)), json::array());
}

TEST(VmAccess, EveryMachineCallAnswersNotFoundForAnUnknownMachine) {
  fleet_fixture fx;
  const std::string id = "00000000-0000-4000-8000-000000000000";
  const std::vector<std::pair<http::verb, std::string>> calls = {
      {http::verb::post, "/api/vms/" + id + "/disconnect"},
      {http::verb::delete_, "/api/vms/" + id},
      {http::verb::get, "/api/vms/" + id + "/uninstall-password"},
      {http::verb::put, "/api/vms/" + id + "/uninstall-password"},
      {http::verb::post, "/api/vms/" + id + "/enrollment-tokens"},
      {http::verb::get, "/api/vms/" + id + "/certificates"},
      {http::verb::post, "/api/vms/" + id + "/certificates"},
      {http::verb::get, "/api/vms/" + id + "/presence"},
      {http::verb::post, "/api/vms/certificates/" + id + "/revoke"},
  };
  for (const auto& [method, path] : calls) {
    SCOPED_TRACE(path);
    // The same body goes to every call. It is a valid seven-character password, so the PUT cannot
    // stop at its own validation, and 404 must come from the machine lookup.
    auto res = fx.send(method, path, fx.super_token, R"({"password":"abcdefg"})");
    EXPECT_EQ(res.result_int(), 404) << res.body();
    // Even a 404 carries a text message.
    EXPECT_TRUE(service_fixture::body(res)["message"].is_string());
  }
}

TEST(VmDeletion, AnAttachedEmployeeAccountBlocksDeletionUntilItIsDetached) {
  fleet_fixture fx;
  auto attached = fx.vm_id(0);  // the settings bind the employee "Zoë Müller" to the first machine
  auto res = fx.send(http::verb::delete_, "/api/vms/" + attached, fx.super_token);
  ASSERT_EQ(res.result_int(), 409) << res.body();
  auto b = service_fixture::body(res);
  EXPECT_EQ(b["code"], "employee_attached");
  EXPECT_NE(b["message"].get<std::string>().find("Zoë Müller"), std::string::npos);
  EXPECT_NE(b["message"].get<std::string>().find("Employees"), std::string::npos);
  EXPECT_TRUE(fx.list_item(attached).is_object());
  // The refused deletion is itself audited, as the newest event, with the result Failed.
  EXPECT_EQ(fx.events_of(attached)[0]["result"], "Failed");

  // The test-only route needs no token. Sending null clears the binding, after which the same
  // delete succeeds with 204.
  ASSERT_EQ(fx.call(http::verb::post, "/__test/vms/" + attached + "/employee-account",
                    R"({"employeeAccountId":null})")
                .res.result_int(),
            204);
  EXPECT_EQ(fx.send(http::verb::delete_, "/api/vms/" + attached, fx.super_token).result_int(), 204);
  // After a successful delete, list_item no longer finds the machine.
  EXPECT_TRUE(fx.list_item(attached).is_null());
}

TEST(VmDeletion, DeletedMachineLeavesTheListButKeepsItsAuditTrail) {
  fleet_fixture fx;
  auto id = fx.vm_id(2);
  auto history = fx.events_of(id).size();
  ASSERT_GT(history, 0u);
  // Machine 2 has seeded certificates, so an empty list at the end shows the deletion removed
  // them.
  ASSERT_FALSE(fx.state->certificates.list(id).empty());
  // A password is set first so the deletion must also clear a stored secret, and so the trail
  // grows by two.
  ASSERT_EQ(fx.send(http::verb::put, "/api/vms/" + id + "/uninstall-password", fx.super_token,
                    R"({"password":"abcdefgh"})")
                .result_int(),
            204);
  EXPECT_EQ(fx.send(http::verb::delete_, "/api/vms/" + id, fx.super_token).result_int(), 204);
  EXPECT_TRUE(fx.list_item(id).is_null());
  EXPECT_EQ(fx.body(fx.get("/api/vms", fx.super_token))["totalCount"], 39);
  // A second delete answers 404: the machine is gone, not hidden.
  EXPECT_EQ(fx.send(http::verb::delete_, "/api/vms/" + id, fx.super_token).result_int(), 404);
  auto events = fx.events_of(id);
  EXPECT_EQ(events.size(), history + 2);  // the password change, then the deletion
  EXPECT_EQ(events[0]["eventType"], "VmDeleted");
  EXPECT_EQ(events[0]["result"], "Success");
  // Certificates and the uninstall password go with the machine, while its audit events stay.
  EXPECT_TRUE(fx.state->certificates.list(id).empty());
  EXPECT_FALSE(fx.state->vm_secrets.uninstall_password(id));
}

TEST(VmDeletion, TestControlAttachesAnAccountToAnyMachine) {
  fleet_fixture fx;
  auto id = fx.vm_id(7);
  struct tcase {
    std::string body;
    int status;
  };
  // The account id must be a non-empty string. An empty string, a number or a missing key gets
  // 400; a valid id on this machine gets 204.
  for (const auto& c : std::vector<tcase>{{R"({"employeeAccountId":""})", 400},
                                          {R"({"employeeAccountId":5})", 400},
                                          {R"({})", 400},
                                          {R"({"employeeAccountId":"emp-77"})", 204}}) {
    SCOPED_TRACE(c.body);
    EXPECT_EQ(fx.call(http::verb::post, "/__test/vms/" + id + "/employee-account", c.body).res.result_int(),
              c.status);
  }
  // An unknown machine gets 404 from the test route.
  EXPECT_EQ(fx.call(http::verb::post, "/__test/vms/nope/employee-account", R"({"employeeAccountId":"x"})")
                .res.result_int(),
            404);
  // "emp-77" is now attached, so deletion is blocked with 409.
  auto res = fx.send(http::verb::delete_, "/api/vms/" + id, fx.super_token);
  EXPECT_EQ(res.result_int(), 409);
  // An id the account store does not know still blocks, without a name in the text.
  EXPECT_EQ(
      service_fixture::body(res)["message"],
      "This machine has an employee account attached. Delete that account from Employees first, then delete "
      "the machine.");
}

TEST(VmDisconnect, MarksTheMachineOfflineAndPublishesTheChangeWithItsLastContact) {
  fleet_fixture fx;
  std::vector<vm_record> published;
  // Replaces the publisher with a capture, so the test can see exactly which records were pushed.
  fx.state->status_publisher = [&](const vm_record& vm) { published.push_back(vm); };
  auto online = fx.vm_id(0);
  auto before = fx.list_item(online);
  ASSERT_EQ(before["status"], "Online");
  EXPECT_EQ(fx.send(http::verb::post, "/api/vms/" + online + "/disconnect", fx.super_token).result_int(),
            204);
  auto after = fx.list_item(online);
  EXPECT_EQ(after["status"], "Offline");
  // The disconnect changes the status only; the last-contact time is kept.
  EXPECT_EQ(after["lastSeenUtc"], before["lastSeenUtc"]);
  // One change is published, carrying the machine's id and its new status.
  ASSERT_EQ(published.size(), 1u);
  EXPECT_EQ(published[0].id, online);
  EXPECT_EQ(published[0].status, "Offline");
  EXPECT_EQ(fx.events_of(online)[0]["eventType"], "VmForceDisconnected");
  // Already offline: still answered, still offline.
  EXPECT_EQ(fx.send(http::verb::post, "/api/vms/" + online + "/disconnect", fx.super_token).result_int(),
            204);
  // A disconnect on a machine that is already offline still answers 204 and leaves it Offline.
  EXPECT_EQ(fx.list_item(online)["status"], "Offline");
}

// In the seed, machines 0 and 3 have a password of at least six characters, and machines 1 and 2
// have none, read as null.
TEST(UninstallPassword, SeededMachinesHaveOneOrNone) {
  fleet_fixture fx;
  auto read = [&](std::size_t i) {
    return service_fixture::body(fx.get("/api/vms/" + fx.vm_id(i) + "/uninstall-password", fx.super_token));
  };
  EXPECT_TRUE(read(0)["uninstallPassword"].is_string());
  EXPECT_GE(read(0)["uninstallPassword"].get<std::string>().size(), 6u);
  EXPECT_TRUE(read(1)["uninstallPassword"].is_null());
  EXPECT_TRUE(read(2)["uninstallPassword"].is_null());
  EXPECT_TRUE(read(3)["uninstallPassword"].is_string());
}

TEST(UninstallPassword, SavedTrimmedAtLeastSixCharactersOrClearedWithNull) {
  fleet_fixture fx;
  auto path = "/api/vms/" + fx.vm_id(1) + "/uninstall-password";
  struct pcase {
    std::string body;
    int status;
    json stored;  // what a read answers afterwards
  };
  // The cases run in order on machine 1, each followed by a read, so a refused write must leave
  // the previous value. Trimming comes before the length check: "  abcdef  " is saved as abcdef,
  // while " abcde " has five characters and is refused. 128 characters pass and 129 fail. null
  // clears the password, and text that is not JSON is refused.
  const std::vector<pcase> cases = {
      {R"({"password":"  abcdef  "})", 204, "abcdef"},
      {R"({"password":" abcde "})", 400, "abcdef"},
      {R"({"password":"      "})", 400, "abcdef"},
      {R"({"password":"Ünïcødé-Pässwörd"})", 204, "Ünïcødé-Pässwörd"},
      {R"({"password":12345678})", 400, "Ünïcødé-Pässwörd"},
      {R"({})", 400, "Ünïcødé-Pässwörd"},
      {json{{"password", std::string(129, 'p')}}.dump(), 400, "Ünïcødé-Pässwörd"},
      {json{{"password", std::string(128, 'p')}}.dump(), 204, std::string(128, 'p')},
      {R"({"password":null})", 204, nullptr},
      {R"(not json)", 400, nullptr},
      {R"({"password":"second-one"})", 204, "second-one"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    auto res = fx.send(http::verb::put, path, fx.super_token, c.body);
    ASSERT_EQ(res.result_int(), c.status) << res.body();
    if (c.status == 400) {
      EXPECT_TRUE(service_fixture::body(res)["message"].is_string());
    }
    EXPECT_EQ(service_fixture::body(fx.get(path, fx.super_token))["uninstallPassword"], c.stored);
  }
  // The too-short refusal has an exact sentence.
  auto too_short =
      service_fixture::body(fx.send(http::verb::put, path, fx.super_token, R"({"password":"abc"})"));
  EXPECT_EQ(too_short["message"], "The uninstall password must be at least 6 characters long.");
}

// The same limits are counted in characters: for each unit, 5 and 129 are refused and 6 and 128
// are saved. E.g. 128 emoji are 512 bytes yet must be stored and read back unchanged.
TEST(UninstallPassword, LimitsCountCharactersNotBytes) {
  fleet_fixture fx;
  auto path = "/api/vms/" + fx.vm_id(1) + "/uninstall-password";
  for (const auto& unit : text_units) {
    struct pcase {
      std::size_t characters;
      int status;
      const char* message;
    };
    for (const auto& c : {pcase{5, 400, "The uninstall password must be at least 6 characters long."},
                          pcase{6, 204, ""}, pcase{128, 204, ""},
                          pcase{129, 400, "The uninstall password may be at most 128 characters long."}}) {
      SCOPED_TRACE(std::string{unit.name} + ", " + std::to_string(c.characters));
      const auto password = text_of(unit, c.characters);
      auto res = fx.send(http::verb::put, path, fx.super_token, json{{"password", password}}.dump());
      ASSERT_EQ(res.result_int(), c.status) << res.body();
      if (c.status == 400) {
        EXPECT_EQ(service_fixture::body(res)["message"], c.message);
      } else {
        EXPECT_EQ(service_fixture::body(fx.get(path, fx.super_token))["uninstallPassword"], password);
      }
    }
  }
}

TEST(UninstallPassword, TheAuditTrailSaysThatItChangedButNeverTheValue) {
  fleet_fixture fx;
  auto id = fx.vm_id(4);
  ASSERT_EQ(fx.send(http::verb::put, "/api/vms/" + id + "/uninstall-password", fx.super_token,
                    R"({"password":"Hush-Hush-42"})")
                .result_int(),
            204);
  auto events = fx.events_of(id);
  EXPECT_EQ(events[0]["eventType"], "UninstallPasswordChanged");
  // The event records only "set", never the value.
  EXPECT_EQ(events[0]["metadata"], "set");
  // Neither a search for the password nor a scan of the whole serialised page finds any trace of
  // it.
  auto search = fx.body(fx.get("/api/audit-events?search=hush-hush&pageSize=200", fx.super_token));
  EXPECT_EQ(search["totalCount"], 0);
  EXPECT_EQ(fx.body(fx.get("/api/audit-events?pageSize=200", fx.super_token)).dump().find("Hush-Hush-42"),
            std::string::npos);
}

TEST(EnrollmentTokens, EachCallGivesAFreshTokenThatExpiresInThirtyMinutesAndIsKeptOnlyAsAHash) {
  fleet_fixture fx;
  auto id = fx.vm_id(6);
  auto first = fx.send(http::verb::post, "/api/vms/" + id + "/enrollment-tokens", fx.super_token);
  auto second = fx.send(http::verb::post, "/api/vms/" + id + "/enrollment-tokens", fx.super_token);
  ASSERT_EQ(first.result_int(), 201) << first.body();
  auto a = service_fixture::body(first), b = service_fixture::body(second);
  ASSERT_TRUE(a["token"].is_string());
  EXPECT_GE(a["token"].get<std::string>().size(), 40u);
  EXPECT_NE(a["token"], b["token"]);
  // The expiry is the fixture clock plus 30 minutes, in the format_utc form.
  EXPECT_EQ(a["expiresUtc"], format_utc(fx.now + minutes{30}));
  EXPECT_EQ(a["virtualMachineId"], id);
  // Two live tokens: the second call adds a token and replaces nothing.
  EXPECT_EQ(fx.state->vm_secrets.live_token_count(id, fx.now), 2u);
  // Generating another invalidates nothing.
  EXPECT_EQ(fx.state->vm_secrets.redeem_token(a["token"], fx.now + minutes{29}), id);
  // A token redeems once, to the machine id, at 29 minutes; a second redemption gives nullopt. At
  // exactly 30 minutes the other token has already lapsed, so a token is valid only before its
  // stated expiry.
  EXPECT_EQ(fx.state->vm_secrets.redeem_token(a["token"], fx.now + minutes{29}), std::nullopt);  // single use
  EXPECT_EQ(fx.state->vm_secrets.redeem_token(b["token"], fx.now + minutes{30}), std::nullopt);  // lapsed
  auto events = fx.events_of(id);
  EXPECT_EQ(events[0]["eventType"], "EnrollmentTokenGenerated");
  auto all = fx.body(fx.get("/api/audit-events?pageSize=200&virtualMachineId=" + id, fx.super_token)).dump();
  // The token text appears in no audit event of the machine.
  EXPECT_EQ(all.find(a["token"].get<std::string>()), std::string::npos);
}

TEST(Presence, MachinesNobodyViewsAreIdleAndTestControlSetsAny) {
  // Presence follows live viewing sessions; without any, every machine is idle.
  fleet_fixture fx{200};
  for (const auto& vm : fx.state->fleet.snapshot()) {
    auto p = service_fixture::body(fx.get("/api/vms/" + vm.id + "/presence", fx.super_token));
    EXPECT_EQ(p["notificationState"], "Idle") << vm.status;
    EXPECT_EQ(p["activeViewerCount"], 0);
  }

  auto id = fx.vm_id(0);
  struct tcase {
    std::string body;
    int status;
  };
  // The test route needs a non-empty state and a non-negative viewer count, both present. Only the
  // first case is accepted, and the others leave its values in place.
  for (const auto& c :
       std::vector<tcase>{{R"({"notificationState":"LiveMonitoringActive","activeViewerCount":3})", 204},
                          {R"({"notificationState":"","activeViewerCount":1})", 400},
                          {R"({"notificationState":"Idle","activeViewerCount":-1})", 400},
                          {R"({"notificationState":"Idle"})", 400}}) {
    SCOPED_TRACE(c.body);
    EXPECT_EQ(fx.call(http::verb::post, "/__test/vms/" + id + "/presence", c.body).res.result_int(),
              c.status);
  }
  auto p = service_fixture::body(fx.get("/api/vms/" + id + "/presence", fx.super_token));
  EXPECT_EQ(p["notificationState"], "LiveMonitoringActive");
  EXPECT_EQ(p["activeViewerCount"], 3);

  // A failing presence call comes from the generic fault injection.
  fx.call(http::verb::post, "/__test/fault",
          json{{"path", "/api/vms/" + id + "/presence"}, {"count", 1}, {"status", 503}}.dump());
  // count 1 makes only the next presence call fail with 503; the one after answers normally.
  EXPECT_EQ(fx.get("/api/vms/" + id + "/presence", fx.super_token).result_int(), 503);
  EXPECT_EQ(fx.get("/api/vms/" + id + "/presence", fx.super_token).result_int(), 200);

  // Reset restores the seeded presence, so the injected count of 3 is gone.
  fx.call(http::verb::post, "/__test/reset");
  EXPECT_NE(
      service_fixture::body(fx.get("/api/vms/" + id + "/presence", fx.super_token))["activeViewerCount"], 3);
}

TEST(TestControlReset, RestoresDeletedMachinesPasswordsAndTheSeededTrail) {
  fleet_fixture fx;
  auto id = fx.vm_id(2);
  // The size of the audit trail is recorded before any change.
  auto events = fx.state->audit.size();
  fx.send(http::verb::put, "/api/vms/" + fx.vm_id(0) + "/uninstall-password", fx.super_token,
          R"({"password":null})");
  ASSERT_EQ(fx.send(http::verb::delete_, "/api/vms/" + id, fx.super_token).result_int(), 204);
  fx.send(http::verb::post, "/api/vms", fx.super_token, registration("After-Reset", "100.64.5.5").dump());
  ASSERT_EQ(fx.call(http::verb::post, "/__test/reset").res.result_int(), 204);
  EXPECT_TRUE(fx.list_item(id).is_object());
  EXPECT_EQ(fx.state->fleet.size(), 40u);
  // The trail returns to exactly its seeded size, so the events from the clear, the deletion and
  // the registration are dropped.
  EXPECT_EQ(fx.state->audit.size(), events);
  // Machine 0 has its seeded password again, and deleting it still conflicts because its seeded
  // employee binding is back too.
  EXPECT_TRUE(fx.state->vm_secrets.uninstall_password(fx.vm_id(0)));
  EXPECT_EQ(fx.send(http::verb::delete_, "/api/vms/" + fx.vm_id(0), fx.super_token).result_int(), 409);
}
}  // namespace
}  // namespace vt::demo::testing
