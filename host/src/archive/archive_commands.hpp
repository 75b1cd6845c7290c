#pragma once
// The archive's host commands: the folder (read, chosen, set, cleared), its free space and
// writing files into it. Everything that touches the disk runs on the table's work queue.
#include <memory>

#include "archive/archive_store.hpp"
#include "bridge/command_table.hpp"
#include "platform/platform.hpp"

namespace varnel {

// What the commands reach. The commands hold `store` weakly (the caller keeps it alive
// for as long as they should work); a job that accepts a picked folder holds it while it
// runs.
struct ArchiveCommandDeps {
  std::shared_ptr<ArchiveStore> store;
  platform::FolderPicker& folder_picker;
  // The service the host was built for: saved items are fetched from it only.
  std::string service_origin;
};

// archive_get_folder, archive_choose_folder, archive_set_folder, archive_clear_folder,
// archive_free_space, archive_write_file, archive_save_from_service, and the check of the
// saved copies: archive_verify (on the work queue), archive_verify_progress and
// archive_verify_cancel (on the loop, while it runs).
Result<void> register_archive_commands(CommandTable& table, ArchiveCommandDeps deps);

// A write as the page sends it: a raw body, its path in the "x-archive-path" header.
Result<WriteResult> write_request(ArchiveStore& store, const RawRequest& request);

OrderedJson write_result_json(const WriteResult& result);
OrderedJson verify_report_json(const VerifyReport& report);

// A save straight from the service as the page asks for it: headers "x-archive-path"
// (as for a write), "x-download-path" (percent-encoded the same way), "x-expected-size"
// (decimal, optional), "x-media-kind" ("Recording" or "Screenshot", optional) and
// "x-access-token" (the page's current access token); no body.
DownloadResult save_request(ArchiveStore& store, const std::string& service_origin,
                            const RawRequest& request);

}  // namespace varnel
