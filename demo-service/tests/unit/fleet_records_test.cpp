// Device certificates (real PKCS #12 files), the audit trail's filters and pages,
// and the fleet's tracked time.
#include "service_fixture.hpp"

#include "state/activity_book.hpp"
#include "state/utc_text.hpp"

#include <openssl/evp.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <functional>
#include <set>

namespace vt::demo::testing {
namespace {
using namespace std::chrono;
using nlohmann::json;

struct records_fixture : service_fixture {
  std::string token, admin_token, monitor_token;
  // Signs in the three console roles up front, so tests can compare what each role may see; size
  // is passed on to service_fixture.
  explicit records_fixture(std::size_t size = 40) : service_fixture(size) {
    token = sign_in("super@example.test", "super-pw");
    admin_token = sign_in("admin@example.test", "admin-pw");
    monitor_token = sign_in("monitor@example.test", "monitor-pw");
  }
  response post(const std::string& target, const std::string& who) {
    // Sends a POST with an empty body and the given bearer token; certificate issue and revoke
    // need no body.
    return call(http::verb::post, target, {}, {{"Authorization", "Bearer " + who}}).res;
  }
  // Machine ids come from the fleet's order, so index i names the same seeded machine in every
  // test.
  std::string vm_id(std::size_t i) const { return state->fleet.at(i)->id; }
};

std::string base64_decode(const std::string& text) {
  // EVP_DecodeBlock writes three bytes for every four input characters, padding included, so the
  // buffer holds size/4*3 bytes.
  std::string out(text.size() / 4 * 3, '\0');
  int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                          reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  if (n < 0) return {};
  // The decoder counts padding as zero bytes, so they are trimmed: "QQ==" decodes to n = 3 bytes,
  // less 2 for "==", leaving 1.
  std::size_t pad = text.ends_with("==") ? 2 : text.ends_with("=") ? 1 : 0;
  out.resize(static_cast<std::size_t>(n) - pad);
  return out;
}

struct opened_pfx {
  // Owns what PKCS12_parse returns and frees it in the destructor, so a test may stop at any
  // assertion without leaking.
  EVP_PKEY* key = nullptr;
  X509* cert = nullptr;
  STACK_OF(X509) * chain = nullptr;
  // True only when PKCS12_parse reports success with the given password.
  bool ok = false;
  ~opened_pfx() {
    EVP_PKEY_free(key);
    X509_free(cert);
    sk_X509_pop_free(chain, X509_free);
  }
};

void open_pfx(const std::string& der, const std::string& password, opened_pfx& out) {
  const auto* p = reinterpret_cast<const unsigned char*>(der.data());
  // d2i_PKCS12 advances p past what it reads; if the bytes are not a PKCS #12 structure, ok stays
  // false.
  PKCS12* p12 = d2i_PKCS12(nullptr, &p, static_cast<long>(der.size()));
  if (!p12) return;
  // Parsing with a wrong password fails here, which the test uses to show the file is bound to its
  // export password.
  out.ok = PKCS12_parse(p12, password.c_str(), &out.key, &out.cert, &out.chain) == 1;
  PKCS12_free(p12);
}

std::string sha1_upper_hex(X509* cert) {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  // SHA-1 gives 20 bytes, so the result has 40 upper-case hex characters, the format the
  // certificate list uses for thumbprints.
  X509_digest(cert, EVP_sha1(), md, &len);
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string s;
  for (unsigned i = 0; i < len; ++i) {
    // High nibble first, then low nibble: the byte 0xA5 becomes "A5".
    s.push_back(hex[md[i] >> 4]);
    s.push_back(hex[md[i] & 15]);
  }
  return s;
}

std::string common_name(X509* cert) {
  char buf[256] = {};
  // Copies the subject's common name into a 256-byte buffer and returns it as text.
  X509_NAME_get_text_by_NID(X509_get_subject_name(cert), NID_commonName, buf, sizeof buf);
  return buf;
}

TEST(DeviceCertificates, IssuedFileOpensWithItsExportPasswordAndHoldsTheListedCertificateAndItsKey) {
  records_fixture fx;
  auto id = fx.vm_id(5);
  auto code = fx.state->fleet.at(5)->vm_code;
  auto res = fx.post("/api/vms/" + id + "/certificates", fx.token);
  ASSERT_EQ(res.result_int(), 201) << res.body();
  auto issued = service_fixture::body(res);
  auto der = base64_decode(issued["pfxBase64"]);
  std::string password = issued["exportPassword"];
  ASSERT_FALSE(der.empty());
  // An issued export password has at least 16 characters.
  EXPECT_GE(password.size(), 16u);

  opened_pfx wrong;
  open_pfx(der, password + "x", wrong);
  // Appending one character to the password must make the file fail to open.
  EXPECT_FALSE(wrong.ok);

  opened_pfx pfx;
  open_pfx(der, password, pfx);
  ASSERT_TRUE(pfx.ok);
  ASSERT_NE(pfx.cert, nullptr);
  ASSERT_NE(pfx.key, nullptr);
  EXPECT_EQ(X509_check_private_key(pfx.cert, pfx.key), 1);
  // The certificate's common name is the machine's workstation code.
  EXPECT_EQ(common_name(pfx.cert), code);
  // Signed by the authority that travels with it.
  ASSERT_NE(pfx.chain, nullptr);
  // The file carries exactly one chain certificate, the authority that must have signed the device
  // certificate.
  ASSERT_EQ(sk_X509_num(pfx.chain), 1);
  X509* ca = sk_X509_value(pfx.chain, 0);
  EXPECT_EQ(X509_verify(pfx.cert, X509_get0_pubkey(ca)), 1);
  EXPECT_EQ(X509_check_issued(ca, pfx.cert), X509_V_OK);
  // Valid for a year from the call.
  auto list = service_fixture::body(fx.get("/api/vms/" + id + "/certificates", fx.token));
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]["thumbprint"], sha1_upper_hex(pfx.cert));
  EXPECT_EQ(list[0]["thumbprint"], issued["thumbprint"]);
  EXPECT_EQ(list[0]["status"], "Active");
  // Issue and expiry times are the fixture's now cut to whole seconds, and expiry comes 365 days
  // later.
  EXPECT_EQ(list[0]["issuedUtc"], format_utc(time_point_cast<seconds>(fx.now)));
  EXPECT_EQ(list[0]["expiresUtc"], format_utc(time_point_cast<seconds>(fx.now) + days{365}));
  // The list shows only metadata; the file and its password are given out once, in the issue
  // answer.
  EXPECT_FALSE(list[0].contains("pfxBase64"));
  EXPECT_FALSE(list[0].contains("exportPassword"));
  // Every issue is a new key pair and a new password.
  auto again = service_fixture::body(fx.post("/api/vms/" + id + "/certificates", fx.token));
  EXPECT_NE(again["exportPassword"], issued["exportPassword"]);
  EXPECT_NE(again["thumbprint"], issued["thumbprint"]);
  // After a second issue, the newest certificate comes first in the list.
  EXPECT_EQ(service_fixture::body(fx.get("/api/vms/" + id + "/certificates", fx.token))[0]["id"],
            again["id"]);
}

TEST(DeviceCertificates, FileUsesAesAndAShaTwoMacNotTheLegacyCiphers) {
  service_fixture fx;
  auto vm = *fx.state->fleet.at(1);
  // Issues through the state directly to inspect the raw PKCS #12 bytes without the HTTP layer.
  auto issued = fx.state->certificates.issue(vm, fx.now);
  const auto* p = reinterpret_cast<const unsigned char*>(issued.pfx.data());
  PKCS12* p12 = d2i_PKCS12(nullptr, &p, static_cast<long>(issued.pfx.size()));
  ASSERT_NE(p12, nullptr);
  const X509_ALGOR* mac_alg = nullptr;
  // Reads the algorithm of the file's integrity MAC, which must be SHA-256.
  PKCS12_get0_mac(nullptr, &mac_alg, nullptr, nullptr, p12);
  ASSERT_NE(mac_alg, nullptr);
  const ASN1_OBJECT* mac_obj = nullptr;
  X509_ALGOR_get0(&mac_obj, nullptr, nullptr, mac_alg);
  EXPECT_EQ(OBJ_obj2nid(mac_obj), NID_sha256);
  // The safe contents are password-encrypted with PBES2 (AES-256-CBC), not RC2 or 3DES.
  STACK_OF(PKCS7)* safes = PKCS12_unpack_authsafes(p12);
  ASSERT_NE(safes, nullptr);
  bool saw_encrypted = false;
  for (int i = 0; i < sk_PKCS7_num(safes); ++i) {
    PKCS7* p7 = sk_PKCS7_value(safes, i);
    // Only encrypted safes carry a password-based cipher; plain ones are skipped, and at least one
    // encrypted safe must exist.
    if (OBJ_obj2nid(p7->type) != NID_pkcs7_encrypted) continue;
    saw_encrypted = true;
    EXPECT_EQ(OBJ_obj2nid(p7->d.encrypted->enc_data->algorithm->algorithm), NID_pbes2);
  }
  EXPECT_TRUE(saw_encrypted);
  sk_PKCS7_pop_free(safes, PKCS7_free);
  PKCS12_free(p12);
}

TEST(DeviceCertificates, SeededListsShowAnActiveARevokedAndAnExpiredButActiveCertificate) {
  records_fixture fx;
  auto first = service_fixture::body(fx.get("/api/vms/" + fx.vm_id(0) + "/certificates", fx.token));
  ASSERT_EQ(first.size(), 2u);
  // Machine 0 is seeded with two certificates, listed newest first: an active one, then a revoked
  // one with its revocation time.
  EXPECT_EQ(first[0]["status"], "Active");  // newest first
  EXPECT_EQ(first[1]["status"], "Revoked");
  EXPECT_TRUE(first[1]["revokedUtc"].is_string());
  auto third = service_fixture::body(fx.get("/api/vms/" + fx.vm_id(2) + "/certificates", fx.token));
  ASSERT_EQ(third.size(), 1u);
  EXPECT_EQ(third[0]["status"], "Active");
  // Machine 2's certificate has expired by the real clock yet keeps the status Active, because
  // expiry does not change the status.
  EXPECT_LT(*parse_utc(third[0]["expiresUtc"].get<std::string>()), system_clock::now());
  EXPECT_EQ(service_fixture::body(fx.get("/api/vms/" + fx.vm_id(1) + "/certificates", fx.token)),
            json::array());
  for (const auto& c : first) {
    auto t = c["thumbprint"].get<std::string>();
    // Thumbprints are 40 upper-case hex characters, the same form sha1_upper_hex builds.
    EXPECT_EQ(t.size(), 40u);
    EXPECT_EQ(t.find_first_not_of("0123456789ABCDEF"), std::string::npos);
  }
}

TEST(DeviceCertificates, RevokingTurnsActiveToRevokedOnceThenConflictsAndUnknownIdsAreNotFound) {
  records_fixture fx;
  auto id = fx.vm_id(0);
  auto active = service_fixture::body(fx.get("/api/vms/" + id + "/certificates", fx.token))[0];
  auto revoked = service_fixture::body(fx.get("/api/vms/" + id + "/certificates", fx.token))[1];
  struct rcase {
    std::string cert_id;
    int status;
    std::string code;
  };
  // The cases run in order: the first call revokes the active certificate, so repeating it gets
  // 409 already_revoked, as does the one seeded revoked; an unknown id gets 404.
  const std::vector<rcase> cases = {
      {active["id"], 204, ""},
      {active["id"], 409, "already_revoked"},
      {revoked["id"], 409, "already_revoked"},
      {"no-such-certificate", 404, "not_found"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cert_id);
    auto res = fx.post("/api/vms/certificates/" + c.cert_id + "/revoke", fx.token);
    ASSERT_EQ(res.result_int(), c.status) << res.body();
    if (!c.code.empty()) {
      EXPECT_EQ(service_fixture::body(res)["code"], c.code);
    }
  }
  auto after = service_fixture::body(fx.get("/api/vms/" + id + "/certificates", fx.token));
  EXPECT_EQ(after[0]["status"], "Revoked");
  // The revoked certificate keeps its place at the head of the list and takes the fixture's now,
  // in whole seconds, as its revocation time.
  EXPECT_EQ(after[0]["revokedUtc"], format_utc(time_point_cast<seconds>(fx.now)));
  auto events =
      service_fixture::body(fx.get("/api/audit-events?virtualMachineId=" + id + "&pageSize=1", fx.token));
  EXPECT_EQ(events["items"][0]["eventType"], "DeviceCertificateRevoked");
}

TEST(AuditEvents, MachineFilterReturnsOnlyThatMachinesEventsNewestFirstInPages) {
  records_fixture fx;
  auto id = fx.vm_id(3);
  auto all =
      service_fixture::body(fx.get("/api/audit-events?virtualMachineId=" + id + "&pageSize=200", fx.token));
  auto total = all["totalCount"].get<std::size_t>();
  ASSERT_GE(total, 3u);
  ASSERT_EQ(all["items"].size(), total);
  std::vector<std::string> ids;
  // "9999" sorts after any ISO timestamp, so the first event always passes the newest-first check.
  std::string previous = "9999";
  for (const auto& e : all["items"]) {
    EXPECT_EQ(e["vmId"], id);
    auto t = e["utcTimestamp"].get<std::string>();
    EXPECT_LE(t, previous);
    previous = t;
    ids.push_back(e["id"]);
    for (const char* key : {"id", "utcTimestamp", "eventType", "result"})
      EXPECT_TRUE(e[key].is_string()) << key;
  }
  // Pages of two partition the same list.
  std::vector<std::string> paged;
  // Goes one page past the last full one, e.g. total 5 gives pages 1 to 4 with page 4 empty, so a
  // page beyond the end must return no items and leave the list intact.
  for (int page = 1; page <= static_cast<int>((total + 1) / 2) + 1; ++page) {
    auto b = service_fixture::body(
        fx.get("/api/audit-events?virtualMachineId=" + id + "&page=" + std::to_string(page) + "&pageSize=2",
               fx.token));
    EXPECT_EQ(b["totalCount"], total);
    EXPECT_EQ(b["page"], page);
    EXPECT_EQ(b["pageSize"], 2);
    for (const auto& e : b["items"]) paged.push_back(e["id"]);
  }
  // Pages of two, joined in order, must equal the single large page: no event missing, repeated or
  // reordered.
  EXPECT_EQ(paged, ids);
  // The drawer's ten most recent.
  auto ten =
      service_fixture::body(fx.get("/api/audit-events?virtualMachineId=" + id + "&pageSize=10", fx.token));
  // A page of ten holds up to ten events and begins with the newest.
  EXPECT_EQ(ten["items"].size(), std::min<std::size_t>(10, total));
  EXPECT_EQ(ten["items"][0]["id"], ids[0]);
}

TEST(AuditEvents, FiltersNarrowByActorTypeTimeAndSearchText) {
  records_fixture fx;
  // Counts every event from the total of a one-item page, giving the size each filter must cut
  // down.
  auto everything =
      service_fixture::body(fx.get("/api/audit-events?pageSize=1", fx.token))["totalCount"].get<int>();
  struct fcase {
    std::string query;
    std::function<bool(const json&)> holds;
  };
  // Two days before the real clock splits the seeded trail; both sides of it must be non-empty.
  auto since = format_utc(system_clock::now() - days{2});
  const std::vector<fcase> cases = {
      {"actorId=admin", [](const json& e) { return e["actorId"] == "admin"; }},
      {"eventType=StreamDenied",
       [](const json& e) { return e["eventType"] == "StreamDenied" && e["result"] == "Denied"; }},
      {"eventType=AdminLoginSucceeded", [](const json& e) { return e["vmId"].is_null(); }},
      {"search=failed",
       [](const json& e) { return e["result"] == "Failed" || e.dump().find("ailed") != std::string::npos; }},
      {"search=DENIED",
       [](const json& e) { return e["result"] == "Denied" || e["eventType"] == "StreamDenied"; }},
      {"search=203.0.113.10", [](const json& e) { return e["sourceAddress"] == "203.0.113.10"; }},
      {"fromUtc=" + since, [&](const json& e) { return e["utcTimestamp"].get<std::string>() >= since; }},
      {"toUtc=" + since, [&](const json& e) { return e["utcTimestamp"].get<std::string>() <= since; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.query);
    auto b = service_fixture::body(fx.get("/api/audit-events?pageSize=200&" + c.query, fx.token));
    ASSERT_TRUE(b["items"].is_array()) << b;
    EXPECT_GT(b["totalCount"].get<int>(), 0);
    // Each filter must match some events yet fewer than all of them, so an ignored filter fails
    // here.
    EXPECT_LT(b["totalCount"].get<int>(), everything);
    for (const auto& e : b["items"]) EXPECT_TRUE(c.holds(e)) << e;
  }
  auto none = service_fixture::body(fx.get("/api/audit-events?search=no-such-text-anywhere", fx.token));
  EXPECT_EQ(none["totalCount"], 0);
  EXPECT_EQ(none["items"], json::array());
  // Blank values filter nothing.
  EXPECT_EQ(service_fixture::body(
                fx.get("/api/audit-events?pageSize=1&search=%20%20&eventType=", fx.token))["totalCount"],
            everything);
}

TEST(AuditEvents, BadQueriesAreRefusedAndTheLogsTabGuardsOthersEvents) {
  records_fixture fx;
  // Non-positive or non-numeric pages and sizes, malformed times and a from after its to are each
  // refused with 400 and a message.
  for (const std::string q :
       {"page=0", "page=-1", "page=x", "pageSize=0", "pageSize=2.5", "fromUtc=yesterday",
        "toUtc=2026-13-01T00:00:00Z", "fromUtc=2026-03-02T00:00:00Z&toUtc=2026-03-01T00:00:00Z"}) {
    SCOPED_TRACE(q);
    auto res = fx.get("/api/audit-events?" + q, fx.token);
    EXPECT_EQ(res.result_int(), 400);
    EXPECT_TRUE(service_fixture::body(res)["message"].is_string());
  }
  // An oversized pageSize is capped at 200, and with none given it is 25.
  EXPECT_EQ(service_fixture::body(fx.get("/api/audit-events?pageSize=100000", fx.token))["pageSize"], 200);
  EXPECT_EQ(service_fixture::body(fx.get("/api/audit-events", fx.token))["pageSize"], 25);
  // The monitor's Logs tab is at None: only its own trail is open to it.
  EXPECT_EQ(fx.get("/api/audit-events", fx.monitor_token).result_int(), 403);
  EXPECT_EQ(fx.get("/api/audit-events?actorId=super", fx.monitor_token).result_int(), 403);
  EXPECT_EQ(fx.get("/api/audit-events?actorId=monitor", fx.monitor_token).result_int(), 200);
  EXPECT_EQ(fx.get("/api/audit-events", fx.admin_token).result_int(), 200);
  EXPECT_EQ(fx.get("/api/audit-events", "").result_int(), 401);
}

TEST(AuditEvents, StoreKeepsTimeOrderForAnEventStampedEarlier) {
  audit_store store{1};
  auto t0 = system_clock::time_point{seconds{1'700'000'000}};
  // Events are appended out of time order; the third is stamped between the first two.
  store.append({"", t0 + seconds{10}, "B", std::nullopt, "vm", std::nullopt, "Success", std::nullopt});
  store.append({"", t0 + seconds{30}, "C", std::nullopt, "vm", std::nullopt, "Success", std::nullopt});
  store.append({"", t0 + seconds{20}, "Late", std::nullopt, "vm", std::nullopt, "Failed", std::nullopt});
  audit_filter f;
  f.page_size = 10;
  // The query returns newest first by timestamp, not by insertion order, so "Late" lands between
  // "C" and "B".
  auto page = store.query(f);
  ASSERT_EQ(page.items.size(), 3u);
  EXPECT_EQ(page.items[0].event_type, "C");
  EXPECT_EQ(page.items[1].event_type, "Late");
  EXPECT_EQ(page.items[2].event_type, "B");
  std::set<std::string> ids;
  for (const auto& e : page.items) ids.insert(e.id);
  // Each event is appended with an empty id, yet all three come back with different ids, so the
  // store assigns them.
  EXPECT_EQ(ids.size(), 3u);
  f.search = "late";  // the store expects the text lower-cased, as the route gives it
  EXPECT_EQ(store.query(f).total_count, 1u);
  f.search = "failed";
  // "failed" matches the result field, so search covers more than the event type.
  EXPECT_EQ(store.query(f).items.at(0).event_type, "Late");
}

TEST(ActivitySummary, RangesMustBePresentValidOrderedAndAtMostAYear) {
  records_fixture fx;
  struct qcase {
    std::string query;
    int status;
  };
  // Both ends are required as full timestamps with a zone; an offset such as +01:00, sent as %2B,
  // is accepted, and equal ends are allowed; reversed order or a span of more than a year is
  // refused; topApplications accepts 10 but neither -1 nor 51.
  const std::vector<qcase> cases = {
      {"fromUtc=2026-12-01T00:00:00Z&toUtc=2026-12-08T00:00:00Z", 200},
      {"fromUtc=2026-12-01T00:00:00.000Z&toUtc=2026-12-01T00:00:00.000Z", 200},
      {"fromUtc=2026-12-01T01:00:00%2B01:00&toUtc=2026-12-08T00:00:00Z", 200},
      {"toUtc=2026-12-08T00:00:00Z", 400},
      {"fromUtc=2026-12-01T00:00:00Z", 400},
      {"fromUtc=&toUtc=2026-12-08T00:00:00Z", 400},
      {"fromUtc=2026-12-01&toUtc=2026-12-08T00:00:00Z", 400},
      {"fromUtc=2026-12-01T00:00:00&toUtc=2026-12-08T00:00:00Z", 400},
      {"fromUtc=2026-12-08T00:00:00Z&toUtc=2026-12-01T00:00:00Z", 400},
      {"fromUtc=2025-01-01T00:00:00Z&toUtc=2026-12-08T00:00:00Z", 400},
      {"fromUtc=2026-12-01T00:00:00Z&toUtc=2026-12-08T00:00:00Z&topApplications=51", 400},
      {"fromUtc=2026-12-01T00:00:00Z&toUtc=2026-12-08T00:00:00Z&topApplications=-1", 400},
      {"fromUtc=2026-12-01T00:00:00Z&toUtc=2026-12-08T00:00:00Z&topApplications=10", 200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.query);
    auto res = fx.get("/api/activity/summary?" + c.query, fx.token);
    ASSERT_EQ(res.result_int(), c.status) << res.body();
    if (c.status == 400) {
      EXPECT_TRUE(service_fixture::body(res)["message"].is_string());
    }
  }
  // An unknown machine id gets 404, and a call without a token gets 401.
  EXPECT_EQ(fx.get("/api/activity/summary?fromUtc=2026-12-01T00:00:00Z&toUtc=2026-12-08T00:00:00Z&vmId=nope",
                   fx.token)
                .result_int(),
            404);
  EXPECT_EQ(fx.get("/api/activity/summary?fromUtc=2026-12-01T00:00:00Z&toUtc=2026-12-08T00:00:00Z", "")
                .result_int(),
            401);
}

TEST(ActivitySummary, AWeekOfTheFleetIsABelievableWorkWeekSplitIntoCategoriesThatAddUp) {
  records_fixture fx;
  const std::string week = "fromUtc=2026-11-30T00:00:00Z&toUtc=2026-12-07T00:00:00Z";  // Monday to Monday
  auto s = service_fixture::body(fx.get("/api/activity/summary?" + week + "&topApplications=5", fx.token));
  auto total = s["totalSeconds"].get<std::int64_t>();
  // The four category totals add up exactly to the total.
  EXPECT_EQ(total, s["productiveSeconds"].get<std::int64_t>() + s["neutralSeconds"].get<std::int64_t>() +
                       s["unproductiveSeconds"].get<std::int64_t>() +
                       s["unknownSeconds"].get<std::int64_t>());
  std::size_t enrolled = 0;
  // Only machines not in state NotEnrolled count, so the average below is per enrolled machine.
  for (const auto& vm : fx.state->fleet.snapshot()) enrolled += vm.enrollment_state != "NotEnrolled";
  double hours_each = static_cast<double>(total) / 3600.0 / static_cast<double>(enrolled);
  EXPECT_GT(hours_each, 25.0);
  EXPECT_LT(hours_each, 45.0);
  // The productive share of the week must fall between 45% and 75%.
  double productive = s["productiveSeconds"].get<double>() / static_cast<double>(total);
  EXPECT_GT(productive, 0.45);
  EXPECT_LT(productive, 0.75);
  ASSERT_EQ(s["topApplications"].size(), 5u);
  for (std::size_t i = 1; i < 5; ++i)
    EXPECT_GE(s["topApplications"][i - 1]["totalSeconds"], s["topApplications"][i]["totalSeconds"]);
  // The same question gets the same answer; one machine gets a share of it.
  EXPECT_EQ(service_fixture::body(fx.get("/api/activity/summary?" + week + "&topApplications=5", fx.token)),
            s);
  auto one =
      service_fixture::body(fx.get("/api/activity/summary?" + week + "&vmId=" + fx.vm_id(0), fx.token));
  EXPECT_GT(one["totalSeconds"].get<std::int64_t>(), 0);
  // One machine out of the fleet must hold less than a fifth of the total; without topApplications
  // its list is empty.
  EXPECT_LT(one["totalSeconds"].get<std::int64_t>(), total / 5);
  EXPECT_EQ(one["topApplications"], json::array());
}

TEST(ActivitySummary, PeriodsAddUpAndWeekendsAndNeverEnrolledMachinesTrackLittle) {
  auto now = system_clock::time_point{seconds{1'800'000'000}};
  auto fleet = generate_fleet(11, 60, now);
  auto at = [](int y, unsigned m, unsigned d) { return sys_days{year{y} / month{m} / day{d}}; };
  auto mon = at(2026, 11, 30), sat = at(2026, 12, 5), next_mon = at(2026, 12, 7);
  category_rule_book rules;
  activity_book book{11, rules}, other_seed{12, rules};
  auto summarize_activity = [&](std::uint64_t seed, const std::vector<vm_record>& machines, auto from,
                                auto to, std::size_t top) {
    // Picks one of two books built with different seeds but the same rules, so only the seed
    // differs between them.
    return (seed == 11 ? book : other_seed).summarize(machines, from, to, now, top);
  };
  auto whole = summarize_activity(11, fleet, mon, next_mon, 0);
  auto weekdays = summarize_activity(11, fleet, mon, sat, 0);
  auto weekend = summarize_activity(11, fleet, sat, next_mon, 0);
  // Monday to Saturday plus Saturday to Monday equals the whole week exactly, so adjacent periods
  // do not overlap or leave gaps.
  EXPECT_EQ(whole.total_seconds, weekdays.total_seconds + weekend.total_seconds);
  // The weekend tracks less than a tenth of the weekdays.
  EXPECT_LT(weekend.total_seconds * 10, weekdays.total_seconds);
  auto split = summarize_activity(11, fleet, mon, mon + hours{12} + minutes{7}, 0).total_seconds +
               summarize_activity(11, fleet, mon + hours{12} + minutes{7}, sat, 0).total_seconds;
  // Rounding per shift and piece may differ by a second per piece.
  EXPECT_NEAR(static_cast<double>(split), static_cast<double>(weekdays.total_seconds), 200.0);
  // A period that starts and ends at the same moment tracks nothing.
  EXPECT_EQ(summarize_activity(11, fleet, mon, mon, 0).total_seconds, 0);

  std::vector<vm_record> never;
  for (auto vm : fleet) {
    // The same machines marked NotEnrolled must track no time at all.
    vm.enrollment_state = "NotEnrolled";
    never.push_back(vm);
  }
  EXPECT_EQ(summarize_activity(11, never, mon, next_mon, 0).total_seconds, 0);
  // Another seed gives a different week, so the seed drives the generated figures.
  EXPECT_NE(summarize_activity(12, fleet, mon, next_mon, 0).total_seconds, whole.total_seconds);
}
}  // namespace
}  // namespace vt::demo::testing
