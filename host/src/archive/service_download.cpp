/*
 * Streams one item from the service into a part file with libcurl, hashing each chunk as it
 * arrives. It then commits the file, checks its size on disk and records its digest. All downloads
 * share one process-wide easy handle guarded by a mutex, so transfers run one at a time and the
 * handle can reuse its connection. Redirects are followed by hand, at most five of them, and each
 * target is checked against the origin; every hop resets the handle and the transfer state.
 * Service and network failures carry the failure status, while disk and hashing failures carry
 * status 0.
 */
#include "archive/service_download.hpp"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cstring>
#include <memory>
#include <mutex>

#include <nlohmann/json.hpp>
#include <openssl/crypto.h>

#include "archive/archive_path.hpp"
#include "archive/checksum_list.hpp"
#include "archive/service_address.hpp"

namespace varnel {

namespace {

constexpr int k_max_redirects = 5;
constexpr std::size_t k_max_refusal_bytes = 64 * 1024;
constexpr long k_receive_buffer = 512 * 1024;
constexpr long k_connect_seconds = 30;
// A transfer that moves nothing for this long is given up and retried by a later pass.
constexpr long k_stalled_seconds = 60;

// Uses the download-failure status by default; callers pass 0 for failures of the disk or the
// hashing.
DownloadResult failed(std::string text, int status = k_download_failure_status) {
  return std::unexpected(DownloadFailure{status, std::move(text)});
}

// One handle for the whole host: downloads run one at a time on the work queue, and a
// kept handle keeps its connection to the service open between files.
struct Session {
  std::mutex mutex;
  CURL* handle = nullptr;
};

Session& session() {
  static Session s;
  static std::once_flag started;
  // curl_global_init runs once, the first time any download asks for the session.
  std::call_once(started, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  return s;
}

struct Transfer {
  CURL* handle = nullptr;
  PartFile* part = nullptr;
  Sha256* hash = nullptr;
  // The expected size, when known; a chunk that would go past it stops the transfer.
  std::optional<std::uint64_t> limit;
  long status = 0;
  std::uint64_t received = 0;
  bool oversized = false;
  std::optional<Error> write_error;
  std::string refusal;  // the body of anything but a 200
};

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  const std::size_t bytes = size * count;
  // The status is read once, at the first chunk, and redirect and error bodies arrive here as
  // well.
  if (t.status == 0) curl_easy_getinfo(t.handle, CURLINFO_RESPONSE_CODE, &t.status);
  if (t.status != 200) {
    // Non-200 bodies are kept only up to 64 KiB, for refusal_text or a 401's text, and never reach
    // the part.
    if (t.refusal.size() < k_max_refusal_bytes)
      t.refusal.append(data, std::min(bytes, k_max_refusal_bytes - t.refusal.size()));
    return bytes;
  }
  // The refused chunk is counted too, so the failure text can report more than expected: with a
  // limit of 10, 8 received and a chunk of 4, it says "12 of 10 bytes".
  if (t.limit && t.received + bytes > *t.limit) {
    t.received += bytes;
    t.oversized = true;
    return 0;  // aborts the transfer
  }
  // Returning fewer bytes than given makes libcurl abort the transfer; write_error keeps the real
  // cause for the caller.
  if (auto appended = t.part->append({data, bytes}); !appended) {
    t.write_error = appended.error();
    return 0;
  }
  if (auto hashed = t.hash->update({data, bytes}); !hashed) {
    t.write_error = hashed.error();
    return 0;
  }
  t.received += bytes;
  return bytes;
}

// The service's own words for a refusal, else the fixed text.
std::string refusal_text(const std::string& body) {
  // Parsed without exceptions: a body that is not JSON yields a discarded value, which is not an
  // object, so the fixed text is used; "message" is preferred over "error".
  const auto json = nlohmann::json::parse(body, nullptr, false);
  if (json.is_object())
    for (const char* key : {"message", "error"})
      if (const auto it = json.find(key);
          it != json.end() && it->is_string() && !it->get<std::string>().empty())
        return it->get<std::string>();
  return std::string(k_download_failed);
}

// The bearer header, wiped before its memory goes back.
class BearerHeader {
public:
  explicit BearerHeader(const std::string& token) {
    // An empty token sends no Authorization header at all, and list() is then null.
    if (token.empty()) return;
    std::string line = "Authorization: Bearer " + token;
    m_list = curl_slist_append(nullptr, line.c_str());
    // The temporary line is wiped once libcurl holds its own copy in the list.
    OPENSSL_cleanse(line.data(), line.size());
  }
  ~BearerHeader() {
    // Each list entry is wiped before the list is freed.
    for (curl_slist* item = m_list; item != nullptr; item = item->next)
      OPENSSL_cleanse(item->data, std::strlen(item->data));
    curl_slist_free_all(m_list);
  }
  BearerHeader(const BearerHeader&) = delete;
  BearerHeader& operator=(const BearerHeader&) = delete;
  [[nodiscard]] curl_slist* list() const { return m_list; }

private:
  curl_slist* m_list = nullptr;
};

bool is_redirect(long status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

}  // namespace

std::string incomplete_download_text(std::string_view kind, std::uint64_t downloaded,
                                     std::uint64_t expected) {
  return "A " + std::string(kind) + " downloaded incompletely (" + std::to_string(downloaded) + " of " +
         std::to_string(expected) + " bytes); it will be retried.";
}

DownloadResult download_into(const std::filesystem::path& folder, const std::vector<std::string>& segments,
                             const ServiceDownload& download, FileOperations& files) {
  auto address = service_address(download.origin, download.path);
  // A refused path gives the fixed text, not the reason, with the failure status.
  if (!address) return failed(std::string(k_download_failed));
  auto part = PartFile::create(folder, segments, files);
  if (!part) return failed(part.error(), 0);
  auto hash = Sha256::start();
  if (!hash) return failed(hash.error(), 0);

  Session& s = session();
  // The lock is held for the whole transfer, so downloads from different threads run one after
  // another.
  std::lock_guard lock(s.mutex);
  if (s.handle == nullptr) s.handle = curl_easy_init();
  if (s.handle == nullptr) return failed(std::string(k_download_failed));
  CURL* curl = s.handle;
  // The header list must outlive every hop, because libcurl reads it from the handle during each
  // perform.
  const BearerHeader bearer(download.token);

  Transfer t;
  for (int hop = 0;; ++hop) {
    // Reset clears every option left by the previous download or hop, so each one is set again
    // below.
    curl_easy_reset(curl);
    // Fresh state for each hop; a redirect's body went to refusal, so the part holds only the
    // final 200 body.
    t = Transfer{};
    t.handle = curl;
    t.part = &*part;
    t.hash = &*hash;
    t.limit = download.expected_size;
    curl_easy_setopt(curl, CURLOPT_URL, address->c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are followed by hand, each checked against the origin first.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, bearer.list());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &on_body);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(curl, CURLOPT_BUFFERSIZE, k_receive_buffer);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, k_connect_seconds);
    // Together with LOW_SPEED_TIME, this aborts a transfer that moves under 1 byte per second for
    // 60 seconds.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, k_stalled_seconds);
    const CURLcode code = curl_easy_perform(curl);
    // A response with no body never calls on_body, so the status is read here instead.
    if (t.status == 0) curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &t.status);

    // The checks run in order: a disk or hash failure first, then an overrun of the expected size,
    // then a 200 cut short, which is reported as incomplete when the size is known.
    if (t.write_error) return failed(*t.write_error, 0);
    if (t.oversized)
      return failed(incomplete_download_text(download.kind, t.received, *download.expected_size));
    if (t.status == 200 && code != CURLE_OK) {
      if (download.expected_size)
        return failed(incomplete_download_text(download.kind, t.received, *download.expected_size));
      return failed(std::string(k_download_failed));
    }
    if (code != CURLE_OK) return failed(std::string(k_download_failed));
    // The raw body, not refusal_text, goes back with the 401.
    if (t.status == 401) return failed(t.refusal, 401);
    if (!is_redirect(t.status)) break;
    char* next = nullptr;
    // A sixth redirect, a missing target, or a target off the origin fails the download.
    if (hop >= k_max_redirects || curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &next) != CURLE_OK ||
        next == nullptr || !on_origin(download.origin, next))
      return failed(std::string(k_download_failed));
    *address = next;
  }
  // Any other final status, such as a 404, becomes the service's message or the fixed text.
  if (t.status != 200) return failed(refusal_text(t.refusal));
  // A short body with a known size fails here, for example "10 of 12 bytes"; the uncommitted part
  // is then dropped.
  if (download.expected_size && t.received != *download.expected_size)
    return failed(incomplete_download_text(download.kind, t.received, *download.expected_size));

  if (auto committed = part->commit(); !committed) return failed(committed.error(), 0);
  struct stat st{};
  // After the rename, the final name is read without following links, and its size must equal the
  // bytes counted.
  if (::fstatat(part->folder(), part->name().c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
    return failed(system_text(errno), 0);
  if (static_cast<std::uint64_t>(st.st_size) != t.received) return failed(std::string(k_saved_file_mismatch));
  // The digest covers exactly the bytes appended, because each chunk was hashed right after it was
  // written.
  auto digest = hash->finish();
  if (!digest) return failed(digest.error(), 0);
  if (auto recorded = record_checksum(part->folder(), part->name(), *digest, files); !recorded)
    return failed(recorded.error(), 0);
  // The reported path is the folder joined with the segments, not the part's name.
  return WriteResult{t.received, std::move(*digest), join_target(folder, segments).string()};
}

}  // namespace varnel
