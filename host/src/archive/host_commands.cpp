/*
 * Registers the host's commands with a command table: seven plain JSON commands, one raw command
 * that writes a file from a request's headers and body, and one asynchronous command that opens a
 * folder dialog. Commands that need the archive store reach it through a weak reference and answer
 * with an error once it is gone. The dialog's answer is turned into folder work on a worker
 * thread, and its result is posted back to the event loop before the table's done callback runs.
 * Store and autostart results are converted to ordered JSON, and their errors pass through
 * unchanged.
 */
#include "archive/host_commands.hpp"

#include "archive/archive_path.hpp"

namespace varnel {

namespace {

// Empty or non-UTF-8 text is treated as absent, so device_name falls through to its next source.
std::optional<std::string> usable_text(std::optional<std::string> value) {
  if (!value || value->empty() || !is_valid_utf8(*value)) return std::nullopt;
  return value;
}

// Builds the JSON with OrderedJson's constructor for T on success; on failure the error passes
// through unchanged.
template <class T>
Result<OrderedJson> as_json(Result<T> result) {
  if (!result) return std::unexpected(result.error());
  return OrderedJson(*result);
}

}  // namespace

// Tries each source in turn; for example, an empty COMPUTERNAME on a machine whose host name is
// "box" gives "box".
std::string device_name(platform::Environment& environment) {
  if (auto name = usable_text(environment.variable("COMPUTERNAME"))) return *name;
  if (auto name = usable_text(environment.host_name())) return *name;
  return std::string(k_default_device_name);
}

OrderedJson write_result_json(const WriteResult& result) {
  OrderedJson json = OrderedJson::object();
  json["size"] = result.size;
  json["sha256"] = result.sha256;
  json["path"] = result.path;
  return json;
}

Result<void> register_host_commands(CommandTable& table, HostCommandDeps deps) {
  // Commands hold the store weakly: the table lives inside the state that owns the store,
  // and a strong reference here would keep that state alive forever.
  const std::weak_ptr<ArchiveStore> weak_store = deps.store;
  // Runs work only while the store still exists; the lock holds a strong reference just for the
  // length of the call.
  const auto with_store = [weak_store](auto&& work) -> Result<OrderedJson> {
    const auto store = weak_store.lock();
    if (!store) return std::unexpected(Error{"the host is shutting down"});
    return work(*store);
  };
  const std::vector<std::pair<std::string, CommandTable::JsonHandler>> json_commands = {
      {"archive_get_folder",
       [with_store](const Json&) {
         return with_store([](ArchiveStore& store) -> Result<OrderedJson> {
           const auto folder = store.folder();
           // A store with no folder set answers null rather than an empty string.
           return folder ? OrderedJson(*folder) : OrderedJson(nullptr);
         });
       }},
      {"archive_set_folder",
       [with_store](const Json& args) -> Result<OrderedJson> {
         auto folder = string_argument(args, "folder");
         if (!folder) return std::unexpected(folder.error());
         return with_store([&](ArchiveStore& store) { return as_json(store.accept_folder(*folder)); });
       }},
      {"archive_clear_folder",
       [with_store](const Json&) {
         return with_store([](ArchiveStore& store) -> Result<OrderedJson> {
           if (auto cleared = store.clear_folder(); !cleared) return std::unexpected(cleared.error());
           return OrderedJson(nullptr);
         });
       }},
      {"archive_free_space",
       [with_store](const Json&) {
         return with_store([](ArchiveStore& store) { return as_json(store.free_space()); });
       }},
      {"device_name",
       [&environment = deps.environment](const Json&) -> Result<OrderedJson> {
         return OrderedJson(device_name(environment));
       }},
      {"autostart_get", [&autostart = deps.autostart](const Json&) { return as_json(autostart.is_enabled()); }},
      {"autostart_set",
       [&autostart = deps.autostart](const Json& args) -> Result<OrderedJson> {
         auto enabled = bool_argument(args, "enabled");
         if (!enabled) return std::unexpected(enabled.error());
         if (auto changed = *enabled ? autostart.enable() : autostart.disable(); !changed)
           return std::unexpected(changed.error());
         // What the system says now, not what was asked.
         return as_json(autostart.is_enabled());
       }},
  };
  // Stops at the first name the table refuses and returns that error, without adding the commands
  // after it.
  for (const auto& [name, handler] : json_commands)
    if (auto added = table.add_json(name, handler); !added) return added;

  if (auto added = table.add_raw("archive_write_file",
                                 [with_store](const RawRequest& request) {
                                   return with_store([&](ArchiveStore& store) -> Result<OrderedJson> {
                                     auto written = store.write_file(request.headers, request.body);
                                     if (!written) return std::unexpected(written.error());
                                     return write_result_json(*written);
                                   });
                                 });
      !added)
    return added;

  // The dialog waits on the user, so it must not block the loop; the folder's file work
  // runs on a worker and its answer is handed back to the UI thread.
  return table.add_async(
      "archive_choose_folder",
      [weak_store, &picker = deps.folder_picker, &threads = deps.threads, &loop = deps.loop](
          const Json&, CommandTable::Done done) {
        picker.pick(std::string(k_choose_folder_title),
                    [weak_store, &threads, &loop, done](Result<std::optional<std::string>> picked) {
                      // A failed dialog passes its error on; a cancelled dialog, with no path,
                      // answers null.
                      if (!picked) return done(std::unexpected(picked.error()));
                      if (!*picked) return done(OrderedJson(nullptr));
                      // The worker keeps the store alive until its answer is handed back.
                      auto store = weak_store.lock();
                      if (!store) return done(std::unexpected(Error{"the host is shutting down"}));
                      // The path is moved out of the picked result, and done is copied so the
                      // worker can call it later through the loop.
                      threads.spawn([store, &loop, done, path = std::move(**picked)]() mutable {
                        Result<OrderedJson> result = std::unexpected(Error{"cannot use that folder"});
                        try {
                          result = as_json(store->accept_folder(path));
                        } catch (const std::exception& e) {
                          result = std::unexpected(Error{std::string("archive_choose_folder failed: ") + e.what()});
                        }
                        // The reply and the state go back too, so that they are released on
                        // the UI thread, never on this worker.
                        loop.post([done = std::move(done), store = std::move(store), result = std::move(result)] {
                          (void)store;
                          done(result);
                        });
                      });
                    });
      });
}

}  // namespace varnel
