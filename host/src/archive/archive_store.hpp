#pragma once
// The archive folder: choosing, remembering, clearing, free space and writing files.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "archive/archive_path.hpp"
#include "archive/archive_state.hpp"
#include "archive/archive_verifier.hpp"
#include "archive/durable_write.hpp"
#include "archive/service_download.hpp"
#include "platform/platform.hpp"

namespace varnel {

inline constexpr std::uint64_t k_free_space_margin = 2ULL * 1024 * 1024 * 1024;
inline constexpr std::string_view k_write_test_file = ".varnelteam-write-test";
inline constexpr std::string_view k_choose_folder_title =
    "Where should VarnelTeam save recordings and screenshots?";

inline constexpr std::string_view k_not_absolute = "choose a full folder path.";
inline constexpr std::string_view k_cannot_use_folder = "cannot use that folder: ";
inline constexpr std::string_view k_cannot_write_folder = "cannot write to that folder: ";
inline constexpr std::string_view k_no_folder = "no archive folder chosen";
inline constexpr std::string_view k_expected_raw = "expected raw bytes";
inline constexpr std::string_view k_missing_download_path = "missing x-download-path header";
inline constexpr std::string_view k_bad_expected_size = "x-expected-size must be a whole number of bytes";

// The text of a refused write for lack of space.
std::string not_enough_space_text(std::uint64_t free_bytes);

// Whether a request's Content-Type says JSON (which a raw write refuses).
bool is_json_content_type(std::string_view content_type);

class ArchiveStore {
public:
  ArchiveStore(ArchiveState& state, platform::Environment& environment, platform::Disk& disk)
      : m_state(state), m_environment(environment), m_disk(disk) {}

  // Start-up: takes the remembered folder when it still is a directory. Silent.
  void restore();

  // Folder or nothing; a poisoned state reads as nothing.
  std::optional<std::string> folder();

  // Checks, creates and write-tests the folder, remembers it, then sets it.
  Result<std::string> accept_folder(const std::string& path);
  Result<void> clear_folder();
  Result<std::uint64_t> free_space();

  // Writes the body at the path read from a request: the folder is checked before the
  // path's segments, then the free space, then the file is replaced and read back.
  Result<WriteResult> write_file(const ArchivePath& path, std::string_view body);

  // Saves an item straight from the service at the path read from a request, with the
  // same checks in the same order as write_file; the free space is checked against the
  // expected size (nothing when the page knows none).
  DownloadResult save_from_service(const ArchivePath& path, const ServiceDownload& download);

  // Re-hashes what the folder's checksum lists name (see verify_archive).
  Result<VerifyReport> verify(VerifyProgress& progress);

private:
  Result<std::string> current_folder();
  Result<std::uint64_t> free_bytes_for(const std::string& folder);

  ArchiveState& m_state;
  platform::Environment& m_environment;
  platform::Disk& m_disk;
};

}  // namespace varnel
