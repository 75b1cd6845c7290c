#pragma once
// Saves one media item straight from the service into the archive: the body is streamed
// into the target's part file while it is hashed, its length checked, then the file is
// flushed, renamed, its folder flushed and its digest recorded in the folder's checksum
// list. Runs on the work queue, never on the window's thread.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "archive/durable_write.hpp"

namespace varnel {

// The status of a failure of the download itself (the service, the network, the length),
// whose text the page shows as it is; the disk's failures answer as ordinary errors.
inline constexpr int k_download_failure_status = 502;
inline constexpr std::string_view k_download_failed = "Could not download a file to save.";
inline constexpr std::string_view k_saved_file_mismatch =
    "A saved file does not match what was downloaded; it will be retried.";

struct ServiceDownload {
  std::string origin;  // the service origin the host was built with, never the page's word
  std::string path;    // the item's download path on that origin
  std::string token;   // sent as a bearer token, nowhere else
  std::optional<std::uint64_t> expected_size;
  std::string kind = "file";  // "recording", "screenshot": names the item in failure texts
};

// A refusal the page must tell apart carries the service's status (a 401, passed back
// unchanged with the service's body so the page can refresh its token and retry).
struct DownloadFailure {
  int status = 0;
  std::string text;
};
using DownloadResult = std::expected<WriteResult, DownloadFailure>;

// "A recording downloaded incompletely (10 of 12 bytes); it will be retried."
std::string incomplete_download_text(std::string_view kind, std::uint64_t downloaded, std::uint64_t expected);

// Fetches the item into `folder` joined with `segments` (already checked), following
// redirects only within the origin. The free space is the caller's to check first.
DownloadResult download_into(const std::filesystem::path& folder, const std::vector<std::string>& segments,
                             const ServiceDownload& download,
                             FileOperations& files = system_file_operations());

}  // namespace varnel
