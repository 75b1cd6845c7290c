/*
 * Tests the downloads that save service files into the archive. The ServiceAddress and
 * RedirectTarget cases call service_address and on_origin directly on a fixed origin.
 * SaveFromService drives ArchiveStore::save_from_service against a LocalHttpServer whose script
 * chooses each reply, and SaveCommand goes through the registered archive_save_from_service bridge
 * command. Where a request must not be made, the tests check that the server's seen() list is
 * empty.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "archive/archive_commands.hpp"
#include "archive/checksum_list.hpp"
#include "archive/service_address.hpp"
#include "command_fixture.hpp"
#include "fakes.hpp"
#include "local_http_server.hpp"
#include "test_files.hpp"

namespace varnel {
namespace {

namespace fs = std::filesystem;
using testing::FakePlatform;
using testing::LocalHttpServer;
using testing::read_file;
using testing::ScratchDir;
using testing::ScriptedReply;
using testing::SeenRequest;
using testing::sha256_of;

// Only text for the pure address checks; nothing is served at this origin.
const std::string k_origin = "http://127.0.0.1:5080";

struct AddressCase {
  std::string name;
  std::string path;
  bool accepted;
};

class ServiceAddress : public ::testing::TestWithParam<AddressCase> {};

// An accepted path must be appended to the origin unchanged, and the result must still pass
// on_origin.
TEST_P(ServiceAddress, OnlyAPlainPathOnTheBuiltOriginIsFetched) {
  const auto& c = GetParam();
  const auto address = service_address(k_origin, c.path);
  ASSERT_EQ(address.has_value(), c.accepted) << (address ? *address : address.error());
  if (c.accepted) {
    EXPECT_EQ(*address, k_origin + c.path);
    EXPECT_TRUE(on_origin(k_origin, *address));
  }
}

// Anything in the query is accepted, even text that reads like another host. The path must be a
// plain absolute one: no dot segments, raw or percent-encoded, no encoded slash or backslash, and
// no control bytes, spaces, fragments, bad escapes or non-ASCII bytes.
INSTANTIATE_TEST_SUITE_P(
    Paths, ServiceAddress,
    ::testing::Values(
        AddressCase{"recording", "/api/recordings/r-1/content", true},
        AddressCase{"screenshot", "/api/activity/screenshots/s_1", true},
        AddressCase{"query", "/api/activity/screenshots/s1?size=full&x=a%20b", true},
        AddressCase{"query_naming_another_host", "/api/x?next=//evil.example/", true},
        AddressCase{"empty", "", false}, AddressCase{"root_only", "/", false},
        AddressCase{"relative", "api/x", false},
        AddressCase{"protocol_relative", "//evil.example/api/x", false},
        AddressCase{"absolute_http", "http://evil.example/api/x", false},
        AddressCase{"absolute_same_origin", "http://127.0.0.1:5080/api/x", false},
        AddressCase{"other_scheme", "file:///etc/passwd", false},
        AddressCase{"user_info", "@evil.example/x", false},
        AddressCase{"parent", "/api/../etc/passwd", false},
        AddressCase{"trailing_parent", "/api/x/..", false}, AddressCase{"current", "/api/./x", false},
        AddressCase{"encoded_parent", "/api/%2e%2E/x", false},
        AddressCase{"encoded_slash", "/api%2Fx", false}, AddressCase{"encoded_backslash", "/api%5cx", false},
        AddressCase{"backslash", "/api\\x", false}, AddressCase{"backslash_host", "/\\evil.example/x", false},
        AddressCase{"fragment", "/api/x#@evil.example", false}, AddressCase{"space", "/api/x y", false},
        AddressCase{"header_injection", "/api/x\r\nHost: evil.example", false},
        AddressCase{"nul", std::string("/api/x\0y", 8), false}, AddressCase{"bad_escape", "/api/%zz", false},
        AddressCase{"cut_escape", "/api/%4", false}, AddressCase{"non_ascii", "/api/caf\xc3\xa9", false}),
    [](const auto& info) { return info.param.name; });

struct RedirectCase {
  std::string name;
  std::string target;
  bool same_origin;
};

class RedirectTarget : public ::testing::TestWithParam<RedirectCase> {};

// The scheme is matched without regard to case, but user info or a different port, host or scheme
// all fail.
TEST_P(RedirectTarget, IsFollowedOnlyOnTheSameSchemeHostAndPort) {
  EXPECT_EQ(on_origin(k_origin, GetParam().target), GetParam().same_origin);
}

INSTANTIATE_TEST_SUITE_P(
    Targets, RedirectTarget,
    ::testing::Values(RedirectCase{"same", "http://127.0.0.1:5080/api/y", true},
                      RedirectCase{"host_in_capitals", "HTTP://127.0.0.1:5080/api/y", true},
                      RedirectCase{"other_port", "http://127.0.0.1:5081/api/y", false},
                      RedirectCase{"other_host", "http://evil.example:5080/api/y", false},
                      RedirectCase{"https", "https://127.0.0.1:5080/api/y", false},
                      RedirectCase{"user_info", "http://me@127.0.0.1:5080/api/y", false},
                      RedirectCase{"other_scheme", "ftp://127.0.0.1:5080/api/y", false},
                      RedirectCase{"not_an_address", "::", false}),
    [](const auto& info) { return info.param.name; });

// Produces deterministic pseudo-random bytes from a linear congruential step, taking each byte
// from bits 16 to 23 of the state. The same seed always yields the same body, and a reordered or
// dropped chunk changes the digest.
std::string body_of(std::size_t size, std::uint32_t seed) {
  std::string body(size, '\0');
  for (char& c : body) {
    seed = seed * 1103515245u + 12345u;
    c = static_cast<char>(seed >> 16);
  }
  return body;
}

// TheTokenIsWrittenNowhereOnDisk searches every file for the middle part of this value.
const std::string k_token = "eyJ.secret-access-token.sig";
// Joined under the archive folder these give target(); the last segment is the name the checksum
// list must carry.
const std::vector<std::string> k_segments = {"Ann Lee (PC-7)", "2025-03-03", "Recordings",
                                             "09-05-07_rec1.mp4"};

// store takes state, environment and disk by reference, so it must stay declared after them to be
// built from members that already exist.
class SaveFromService : public ::testing::Test {
protected:
  ScratchDir scratch;
  testing::FakeEnvironment environment;
  testing::FakeDisk disk;
  ArchiveState state;
  ArchiveStore store{state, environment, disk};
  fs::path folder;

  // Pointing the config folder into the scratch directory keeps the settings file inside the tree
  // that the token search walks.
  void SetUp() override {
    environment.config_dir = scratch / "config";
    folder = scratch / "archive";
    ASSERT_TRUE(store.accept_folder(folder.string()));
  }

  // Every save sends the same token and kind; a nullopt size means no expected length is given.
  DownloadResult save(const std::string& origin, const std::string& path, std::optional<std::uint64_t> size,
                      std::vector<std::string> segments = k_segments) {
    ServiceDownload download;
    download.origin = origin;
    download.path = path;
    download.token = k_token;
    download.expected_size = size;
    download.kind = "recording";
    return store.save_from_service(ArchivePath{std::move(segments)}, download);
  }
  fs::path target() const { return folder / "Ann Lee (PC-7)/2025-03-03/Recordings/09-05-07_rec1.mp4"; }
};

// 3 MiB plus 17 bytes is odd, so the length is no multiple of any power-of-two chunk size.
TEST_F(SaveFromService, StreamsTheBodyToItsPathWithTheBearerTokenAndRecordsItsDigest) {
  const std::string body = body_of(3 * 1024 * 1024 + 17, 7);
  LocalHttpServer service([&](const SeenRequest&) { return ScriptedReply{200, body}; });

  const auto saved = save(service.origin(), "/api/recordings/r1/content", body.size());

  ASSERT_TRUE(saved.has_value()) << saved.error().text;
  EXPECT_EQ(saved->size, body.size());
  EXPECT_EQ(saved->sha256, sha256_of(body));
  EXPECT_EQ(saved->path, target().string());
  EXPECT_EQ(read_file(target()), body);
  EXPECT_FALSE(fs::exists(target().string() + ".part"));
  // One line per file: the hex digest, two spaces, the file name and a newline.
  EXPECT_EQ(read_file(target().parent_path() / "SHA256SUMS"), sha256_of(body) + "  09-05-07_rec1.mp4\n");
  const auto seen = service.seen();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].method, "GET");
  EXPECT_EQ(seen[0].target, "/api/recordings/r1/content");
  // Header names are lowered by the server's parser, so the lookup uses the lower-case name.
  EXPECT_EQ(seen[0].headers.at("authorization"), "Bearer " + k_token);
}

// Both a save that succeeds and one refused for its protocol-relative path must keep the token out
// of every file.
TEST_F(SaveFromService, TheTokenIsWrittenNowhereOnDisk) {
  LocalHttpServer service([&](const SeenRequest&) { return ScriptedReply{200, "bytes"}; });
  ASSERT_TRUE(save(service.origin(), "/api/x", 5).has_value());
  ASSERT_FALSE(save(service.origin(), "//elsewhere/x", 5).has_value());
  int files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(scratch.path())) {
    if (!entry.is_regular_file()) continue;
    ++files;
    EXPECT_EQ(read_file(entry.path()).find("secret-access-token"), std::string::npos) << entry.path();
  }
  EXPECT_GE(files, 3);  // the settings, the saved file and its list
}

// status is what the caller is answered with: a 401 comes back as the service sent it, and the
// other failures here expect 502.
struct FailedSaveCase {
  std::string name;
  std::function<ScriptedReply(const SeenRequest&)> reply;
  std::optional<std::uint64_t> expected_size;
  std::string text;
  int status;
};

class FailedSave : public SaveFromService, public ::testing::WithParamInterface<FailedSaveCase> {};

// Whatever the failure, the target, its .part file and the checksum list must all be absent
// afterwards.
TEST_P(FailedSave, AnswersItsTextAndLeavesNoFileNoPartAndNoListEntry) {
  const auto& c = GetParam();
  LocalHttpServer service(c.reply);

  const auto saved = save(service.origin(), "/api/recordings/r1/content", c.expected_size);

  ASSERT_FALSE(saved.has_value());
  EXPECT_EQ(saved.error().text, c.text);
  EXPECT_EQ(saved.error().status, c.status);
  EXPECT_FALSE(fs::exists(target()));
  EXPECT_FALSE(fs::exists(target().string() + ".part"));
  EXPECT_FALSE(fs::exists(target().parent_path() / "SHA256SUMS"));
}

// Received bytes are compared with the listed size in both directions, so 3000 of 1500 is also
// incomplete. Without a listed size, a cut body gets only the generic text. A JSON message from a
// refusal is passed on; HTML is not. In the loop case every Location is a new path (content,
// contentx, contentxx and so on), so no address repeats, and only a limit on redirects ends it.
INSTANTIATE_TEST_SUITE_P(
    Replies, FailedSave,
    ::testing::Values(
        FailedSaveCase{
            "cut_short",
            [](const SeenRequest&) { return ScriptedReply{200, std::string(1000, 'x'), {}, 4000}; }, 4000,
            "A recording downloaded incompletely (1000 of 4000 bytes); it will be retried.", 502},
        FailedSaveCase{"shorter_than_listed",
                       [](const SeenRequest&) { return ScriptedReply{200, std::string(1000, 'x')}; }, 1500,
                       "A recording downloaded incompletely (1000 of 1500 bytes); it will be retried.", 502},
        FailedSaveCase{"longer_than_listed",
                       [](const SeenRequest&) { return ScriptedReply{200, std::string(3000, 'x')}; }, 1500,
                       "A recording downloaded incompletely (3000 of 1500 bytes); it will be retried.", 502},
        FailedSaveCase{"cut_short_without_a_listed_size",
                       [](const SeenRequest&) { return ScriptedReply{200, std::string(10, 'x'), {}, 20}; },
                       std::nullopt, "Could not download a file to save.", 502},
        FailedSaveCase{
            "unauthorised_passed_back_unchanged",
            [](const SeenRequest&) { return ScriptedReply{401, R"({"message":"Token expired."})"}; }, 10,
            R"({"message":"Token expired."})", 401},
        FailedSaveCase{
            "refused_with_the_service_text",
            [](const SeenRequest&) { return ScriptedReply{404, R"({"message":"Recording not found."})"}; },
            10, "Recording not found.", 502},
        FailedSaveCase{"refused_without_a_text",
                       [](const SeenRequest&) { return ScriptedReply{500, "<html>oops</html>"}; }, 10,
                       "Could not download a file to save.", 502},
        FailedSaveCase{
            "redirected_in_a_loop",
            [](const SeenRequest& r) { return ScriptedReply{302, "", {{"Location", r.target + "x"}}}; }, 10,
            "Could not download a file to save.", 502}),
    [](const auto& info) { return info.param.name; });

// elsewhere listens on another loopback port, which on_origin rejects. It is declared first
// because service's script holds a reference to it, so service and its thread must be destroyed
// before it.
TEST_F(SaveFromService, ARedirectToAnotherOriginIsNotFollowedAndCarriesNoToken) {
  LocalHttpServer elsewhere([](const SeenRequest&) { return ScriptedReply{200, "stolen"}; });
  LocalHttpServer service([&](const SeenRequest&) {
    return ScriptedReply{302, "", {{"Location", elsewhere.origin() + "/api/recordings/r1/content"}}};
  });

  const auto saved = save(service.origin(), "/api/recordings/r1/content", 6);

  ASSERT_FALSE(saved.has_value());
  EXPECT_EQ(saved.error().text, "Could not download a file to save.");
  EXPECT_TRUE(elsewhere.seen().empty());
  EXPECT_FALSE(fs::exists(target()));
}

// This Location is a bare path, resolved on the same origin; 11 is the length of "moved bytes".
TEST_F(SaveFromService, ARedirectWithinTheOriginIsFollowedWithTheToken) {
  LocalHttpServer service([&](const SeenRequest& r) {
    if (r.target == "/api/recordings/r1/content")
      return ScriptedReply{307, "", {{"Location", "/storage/r1.mp4"}}};
    return ScriptedReply{200, "moved bytes"};
  });

  const auto saved = save(service.origin(), "/api/recordings/r1/content", 11);

  ASSERT_TRUE(saved.has_value()) << saved.error().text;
  EXPECT_EQ(read_file(target()), "moved bytes");
  const auto seen = service.seen();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1].target, "/storage/r1.mp4");
  EXPECT_EQ(seen[1].headers.at("authorization"), "Bearer " + k_token);
}

// A protocol-relative path is refused even when it names the service's own host.
TEST_F(SaveFromService, AnUnsafeDownloadPathIsRefusedBeforeAnyRequest) {
  LocalHttpServer service([](const SeenRequest&) { return ScriptedReply{200, "x"}; });
  const auto saved = save(service.origin(), "//127.0.0.1/api/x", 1);
  ASSERT_FALSE(saved.has_value());
  EXPECT_EQ(saved.error().text, "Could not download a file to save.");
  EXPECT_TRUE(service.seen().empty());
}

struct SpaceCase {
  std::string name;
  std::uint64_t free;
  bool saved;
};

class FreeSpaceBeforeDownload : public SaveFromService, public ::testing::WithParamInterface<SpaceCase> {};

// The rule is expected size plus k_free_space_margin, checked before any request. Exactly that
// much is enough and one byte less is not, so the comparison includes equality.
TEST_P(FreeSpaceBeforeDownload, NeedsTheExpectedSizePlusTwoGibibytes) {
  constexpr std::uint64_t size = 5000;
  disk.free = GetParam().free;
  LocalHttpServer service([&](const SeenRequest&) { return ScriptedReply{200, std::string(size, 'r')}; });

  const auto saved = save(service.origin(), "/api/recordings/r1/content", size);

  EXPECT_EQ(saved.has_value(), GetParam().saved);
  if (!GetParam().saved) {
    EXPECT_EQ(saved.error().text, not_enough_space_text(GetParam().free));
    EXPECT_TRUE(service.seen().empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Margins, FreeSpaceBeforeDownload,
                         ::testing::Values(SpaceCase{"exactly_enough", 5000 + k_free_space_margin, true},
                                           SpaceCase{"one_byte_short", 4999 + k_free_space_margin, false},
                                           SpaceCase{"nearly_nothing", 3 * 1048576 + 5, false}),
                         [](const auto& info) { return info.param.name; });

// clear_folder leaves the store without a folder, and that is checked before any download starts.
TEST_F(SaveFromService, WithoutAFolderNothingIsFetched) {
  ASSERT_TRUE(store.clear_folder());
  LocalHttpServer service([](const SeenRequest&) { return ScriptedReply{200, "x"}; });
  const auto saved = save(service.origin(), "/api/x", 1);
  ASSERT_FALSE(saved.has_value());
  EXPECT_EQ(saved.error().text, "no archive folder chosen");
  EXPECT_TRUE(service.seen().empty());
}

// Through the bridge, as the page calls it.
class SaveCommand : public ::testing::Test, protected testing::CommandFixture {
protected:
  // body is declared before service so it exists before the server thread can read it in the
  // script.
  std::string body = "screenshot bytes";
  // Only the token "fresh" is accepted. Any other gets 401 with the body "expired", which the
  // stale-token test expects passed back unchanged.
  LocalHttpServer service{[this](const SeenRequest& r) {
    if (r.headers.contains("authorization") && r.headers.at("authorization") == "Bearer fresh")
      return ScriptedReply{200, body};
    return ScriptedReply{401, "expired"};
  }};

  void SetUp() override {
    fake.environment.config_dir = scratch / "config";
    ASSERT_TRUE(register_archive_commands(table, ArchiveCommandDeps{store, fake.picker, service.origin()}));
    ASSERT_TRUE(store->accept_folder((scratch / "archive").string()));
  }

  // Dispatch must only queue the work, since an answer during dispatch means it ran on the
  // window's thread. run_pending then runs the worker, and an answer must exist afterwards.
  platform::BridgeResponse call(std::map<std::string, std::string> headers) {
    std::optional<platform::BridgeResponse> response;
    table.dispatch({"archive_save_from_service", "POST", std::move(headers), ""},
                   [&](platform::BridgeResponse r) { response = std::move(r); });
    EXPECT_FALSE(response.has_value()) << "answered on the window's thread";
    fake.run_pending();
    if (!response) throw std::runtime_error("no answer");
    return *response;
  }
  // Header values are percent-encoded: %2F separates archive path segments and %20 is a space. The
  // archive path decodes to the folder that AnswersTheWriteResultFromTheWorker reads, and the
  // download path decodes to /api/activity/screenshots/s1.
  std::map<std::string, std::string> headers(const std::string& token) {
    return {{"x-archive-path", "A%20(PC)%2F2025-01-02%2FScreenshots%2F10-00-00_s1.jpg"},
            {"x-download-path", "%2Fapi%2Factivity%2Fscreenshots%2Fs1"},
            {"x-expected-size", std::to_string(body.size())},
            {"x-media-kind", "Screenshot"},
            {"x-access-token", token}};
  }
};

TEST_F(SaveCommand, AnswersTheWriteResultFromTheWorker) {
  const auto response = call(headers("fresh"));
  ASSERT_EQ(response.status, 200) << response.body;
  const auto json = Json::parse(response.body);
  EXPECT_EQ(json["size"], body.size());
  EXPECT_EQ(json["sha256"], sha256_of(body));
  EXPECT_EQ(read_file(scratch / "archive/A (PC)/2025-01-02/Screenshots/10-00-00_s1.jpg"), body);
}

TEST_F(SaveCommand, PassesTheServiceRefusalOfAStaleTokenBackWithItsStatus) {
  const auto response = call(headers("stale"));
  EXPECT_EQ(response.status, 401);
  EXPECT_EQ(response.body, "expired");
}

struct BadHeaderCase {
  std::string name;
  std::string header;
  std::optional<std::string> value;  // nullopt removes it
  std::string text;
  int status = 400;
};

class SaveCommandHeaders : public SaveCommand, public ::testing::WithParamInterface<BadHeaderCase> {};

// Each case replaces or removes one header from a set that otherwise succeeds, so only that header
// explains the refusal.
TEST_P(SaveCommandHeaders, AreRefusedWithTheirTextBeforeAnyRequest) {
  auto sent = headers("fresh");
  if (GetParam().value) {
    sent[GetParam().header] = *GetParam().value;
  } else {
    sent.erase(GetParam().header);
  }
  const auto response = call(sent);
  EXPECT_EQ(response.status, GetParam().status);
  EXPECT_EQ(response.body, GetParam().text);
  EXPECT_TRUE(service.seen().empty());
}

// Most refusals answer 400; a download path off the origin answers 502 with the store's own text.
// SHA256SUMS is refused as a segment name, so a save cannot land on the checksum list.
INSTANTIATE_TEST_SUITE_P(
    Headers, SaveCommandHeaders,
    ::testing::Values(
        BadHeaderCase{"no_archive_path", "x-archive-path", std::nullopt, "missing x-archive-path header"},
        BadHeaderCase{"unsafe_archive_path", "x-archive-path", "a%2F..%2Fb", "unsafe path segment: .."},
        BadHeaderCase{"checksum_list_name", "x-archive-path", "a%2FSHA256SUMS",
                      "unsafe path segment: SHA256SUMS"},
        BadHeaderCase{"no_download_path", "x-download-path", std::nullopt, "missing x-download-path header"},
        BadHeaderCase{"download_elsewhere", "x-download-path", "https%3A%2F%2Fevil.example%2Fx",
                      "Could not download a file to save.", 502},
        BadHeaderCase{"size_not_a_number", "x-expected-size", "12kB",
                      "x-expected-size must be a whole number of bytes"},
        BadHeaderCase{"json_body", "content-type", "application/json", "expected raw bytes"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace varnel
