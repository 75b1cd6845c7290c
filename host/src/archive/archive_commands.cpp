/*
 * Turns page requests into ArchiveStore calls and registers them as host commands. write_request
 * and save_request read raw requests from their headers; write_result_json and verify_report_json
 * shape the answers. Handlers reach the store through a weak pointer and answer "the host is
 * shutting down" once it is gone. One VerifyProgress is shared by the check that runs on the work
 * queue and the progress and cancel commands on the loop; choosing a folder goes from the picker's
 * callback to the work queue and back through `done`.
 */
#include "archive/archive_commands.hpp"

#include "archive/archive_path.hpp"

namespace varnel {

namespace {

constexpr std::string_view k_shutting_down = "the host is shutting down";

// Turns any Result<T> into a JSON result, keeping the error.
template <class T> Result<OrderedJson> as_json(Result<T> result) {
  if (!result) return std::unexpected(result.error());
  return OrderedJson(*result);
}

}  // namespace

OrderedJson write_result_json(const WriteResult& result) {
  OrderedJson json = OrderedJson::object();
  json["size"] = result.size;
  json["sha256"] = result.sha256;
  json["path"] = result.path;
  return json;
}

OrderedJson verify_report_json(const VerifyReport& report) {
  OrderedJson json = OrderedJson::object();
  json["verified"] = report.verified;
  json["missing"] = report.missing;
  json["altered"] = report.altered;
  json["unlisted"] = report.unlisted;
  json["cancelled"] = report.cancelled;
  return json;
}

Result<WriteResult> write_request(ArchiveStore& store, const RawRequest& request) {
  const auto& headers = request.headers;
  // Only a JSON content type is refused; a request with no content-type header is accepted as raw.
  if (const auto type = headers.find("content-type");
      type != headers.end() && is_json_content_type(type->second))
    return std::unexpected(Error{k_expected_raw});
  const auto header = headers.find("x-archive-path");
  // An absent header is passed as nullopt so read_archive_path reports "missing x-archive-path
  // header".
  auto path = read_archive_path(header == headers.end() ? std::nullopt
                                                        : std::optional<std::string_view>(header->second));
  if (!path) return std::unexpected(path.error());
  // Segment errors wait inside `path`; write_file receives them, so a missing folder can be
  // reported before a bad segment.
  return store.write_file(*path, request.body);
}

namespace {

// The view points into the request's headers and is valid only while `request` lives.
std::optional<std::string_view> header_of(const RawRequest& request, std::string_view name) {
  const auto it = request.headers.find(std::string(name));
  if (it == request.headers.end()) return std::nullopt;
  return std::string_view(it->second);
}

// Digits only, no sign or spaces; at most 19 digits, so value * 10 cannot overflow 64 bits. "1024"
// gives 1024; "" or "12a" give nullopt.
std::optional<std::uint64_t> decimal(std::string_view text) {
  if (text.empty() || text.size() > 19) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return value;
}

}  // namespace

DownloadResult save_request(ArchiveStore& store, const std::string& service_origin,
                            const RawRequest& request) {
  // Refusals made before any download carry status 0 and the error text.
  const auto refuse = [](Error text) { return std::unexpected(DownloadFailure{0, std::move(text)}); };
  if (const auto type = header_of(request, "content-type"); type && is_json_content_type(*type))
    return refuse(std::string(k_expected_raw));
  auto path = read_archive_path(header_of(request, "x-archive-path"));
  if (!path) return refuse(path.error());

  ServiceDownload download;
  download.origin = service_origin;
  const auto source = header_of(request, "x-download-path");
  if (!source || !is_header_text(*source)) return refuse(std::string(k_missing_download_path));
  auto decoded = percent_decode(*source);
  if (!decoded) return refuse(decoded.error());
  download.path = std::move(*decoded);
  // An empty x-expected-size counts as absent; a non-empty one must parse or the request is
  // refused.
  if (const auto size = header_of(request, "x-expected-size"); size && !size->empty()) {
    download.expected_size = decimal(*size);
    if (!download.expected_size) return refuse(std::string(k_bad_expected_size));
  }
  if (const auto kind = header_of(request, "x-media-kind"))
    download.kind = *kind == "Recording" ? "recording" : *kind == "Screenshot" ? "screenshot" : "file";
  if (const auto token = header_of(request, "x-access-token")) download.token = std::string(*token);
  return store.save_from_service(*path, download);
}

Result<void> register_archive_commands(CommandTable& table, ArchiveCommandDeps deps) {
  // Commands hold the store weakly: the table lives inside the state that owns the store,
  // and a strong reference here would keep that state alive forever.
  const std::weak_ptr<ArchiveStore> weak_store = deps.store;
  // Locks per call, so the store is kept alive only while `work` runs.
  const auto with_store = [weak_store](auto&& work) -> Result<OrderedJson> {
    const auto store = weak_store.lock();
    if (!store) return std::unexpected(Error{k_shutting_down});
    return work(*store);
  };
  // Only archive_get_folder stays on the loop: it reads the folder held in memory.
  const std::vector<std::tuple<std::string, Runs, CommandTable::JsonHandler>> json_commands = {
      {"archive_get_folder", Runs::on_loop,
       [with_store](const Json&) {
         return with_store([](ArchiveStore& store) -> Result<OrderedJson> {
           const auto folder = store.folder();
           // No folder chosen answers JSON null.
           return folder ? OrderedJson(*folder) : OrderedJson(nullptr);
         });
       }},
      {"archive_set_folder", Runs::off_loop,
       [with_store](const Json& args) -> Result<OrderedJson> {
         auto folder = string_argument(args, "folder");
         if (!folder) return std::unexpected(folder.error());
         // A missing folder argument is reported before the store is locked.
         return with_store([&](ArchiveStore& store) { return as_json(store.accept_folder(*folder)); });
       }},
      {"archive_clear_folder", Runs::off_loop,
       [with_store](const Json&) {
         return with_store([](ArchiveStore& store) -> Result<OrderedJson> {
           if (auto cleared = store.clear_folder(); !cleared) return std::unexpected(cleared.error());
           return OrderedJson(nullptr);
         });
       }},
      {"archive_free_space", Runs::off_loop,
       [with_store](const Json&) {
         return with_store([](ArchiveStore& store) { return as_json(store.free_space()); });
       }},
  };
  for (const auto& [name, runs, handler] : json_commands)
    if (auto added = table.add_json(name, runs, handler); !added) return added;

  if (auto added = table.add_raw("archive_write_file", Runs::off_loop,
                                 [with_store](const RawRequest& request) {
                                   return with_store([&](ArchiveStore& store) -> Result<OrderedJson> {
                                     auto written = write_request(store, request);
                                     if (!written) return std::unexpected(written.error());
                                     return write_result_json(*written);
                                   });
                                 });
      !added)
    return added;

  if (auto added = table.add_raw_with_status(
          "archive_save_from_service", Runs::off_loop,
          [weak_store, origin = deps.service_origin](const RawRequest& request) -> StatusResult {
            // Locks directly instead of through with_store because this handler answers with a
            // status; shutting down reports status 0.
            const auto store = weak_store.lock();
            if (!store) return std::unexpected(StatusFailure{0, std::string(k_shutting_down)});
            auto saved = save_request(*store, origin, request);
            if (!saved)
              return std::unexpected(StatusFailure{saved.error().status, std::move(saved.error().text)});
            return write_result_json(*saved);
          });
      !added)
    return added;

  // One check at a time: the queue runs it; the window reads its progress and may stop it.
  const auto progress = std::make_shared<VerifyProgress>();
  const std::vector<std::tuple<std::string, Runs, CommandTable::JsonHandler>> verify_commands = {
      {"archive_verify", Runs::off_loop,
       [with_store, progress](const Json&) {
         return with_store([&](ArchiveStore& store) -> Result<OrderedJson> {
           // Clearing cancel first keeps a cancel left from an earlier check from stopping this
           // one.
           progress->cancel = false;
           progress->running = true;
           // verify reads the cancel flag and updates the counters while it runs; the on-loop
           // commands read the same atomics.
           auto report = store.verify(*progress);
           progress->running = false;
           if (!report) return std::unexpected(report.error());
           return verify_report_json(*report);
         });
       }},
      {"archive_verify_progress", Runs::on_loop,
       [progress](const Json&) -> Result<OrderedJson> {
         // Each counter is loaded separately, so the values may come from slightly different
         // moments of the running check.
         OrderedJson json = OrderedJson::object();
         json["running"] = progress->running.load();
         json["filesDone"] = progress->files_done.load();
         json["filesTotal"] = progress->files_total.load();
         json["bytesDone"] = progress->bytes_done.load();
         json["bytesTotal"] = progress->bytes_total.load();
         return json;
       }},
      {"archive_verify_cancel", Runs::on_loop,
       [progress](const Json&) -> Result<OrderedJson> {
         // Only sets the flag; the answer does not wait for the check to stop.
         progress->cancel = true;
         return OrderedJson(nullptr);
       }},
  };
  for (const auto& [name, runs, handler] : verify_commands)
    if (auto added = table.add_json(name, runs, handler); !added) return added;

  // The dialog waits on the user, so it must not block the loop; the picked folder's file
  // work then joins the queue like any other disk work.
  return table.add_async(
      "archive_choose_folder",
      [weak_store, &picker = deps.folder_picker, &work = table.work()](const Json&, CommandTable::Done done) {
        picker.pick(std::string(k_choose_folder_title), [weak_store, &work,
                                                         done](Result<std::optional<std::string>> picked) {
          // A picker error is answered at once, without locking the store.
          if (!picked) return done(std::unexpected(picked.error()));
          // A dialog closed without a choice answers JSON null.
          if (!*picked) return done(OrderedJson(nullptr));
          // The job keeps the store alive until its answer is handed back.
          auto store = weak_store.lock();
          if (!store) return done(std::unexpected(Error{k_shutting_down}));
          // accept_folder runs on the queue; any std::exception becomes an error text, and the
          // returned callable is the answer that calls `done` once the queue hands it back.
          work.run([store, done, path = std::move(**picked)]() -> WorkQueue::Answer {
            Result<OrderedJson> result = std::unexpected(Error{"cannot use that folder"});
            try {
              result = as_json(store->accept_folder(path));
            } catch (const std::exception& e) {
              result = std::unexpected(Error{std::string("archive_choose_folder failed: ") + e.what()});
            }
            return [done, result = std::move(result)] { done(result); };
          });
        });
      });
}

}  // namespace varnel
