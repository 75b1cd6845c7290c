#pragma once
// The host commands the page calls through the bridge: name → handler.
// A handler returns its JSON result or the exact error text; one noexcept boundary
// (dispatch) turns either into a bridge response, so no exception reaches the web view.
// A command that touches the disk is registered to run off the loop: its handler runs on
// the work queue and its answer comes back through the main loop.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "bridge/work_queue.hpp"
#include "platform/platform.hpp"

namespace varnel {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

// What a raw-body command sees of the request: headers (names in lower case) and bytes.
struct RawRequest {
  const std::map<std::string, std::string>& headers;
  const std::string& body;
};

// Where a handler runs: on the window's thread (quick, no disk or network), or on the
// work queue (anything that touches the disk).
enum class Runs { on_loop, off_loop };

inline constexpr std::string_view k_post_only = "commands are called with POST";

// The one guard of every bridge call: anything but POST is refused before a command runs,
// and the reply handed on answers once, however often it is called, and never lets a
// failing transport throw. Empty when the call was refused (already answered).
std::optional<platform::BridgeReply> guard_call(const platform::BridgeRequest& request,
                                                platform::BridgeReply reply);

// A failure the page tells apart by its status (a service's 401 passed through so the
// page can refresh its token); any other failure answers as an ordinary error text.
struct StatusFailure {
  int status = 0;
  std::string text;
};
using StatusResult = std::expected<OrderedJson, StatusFailure>;

class CommandTable {
public:
  using JsonHandler = std::function<Result<OrderedJson>(const Json& args)>;
  using RawHandler = std::function<Result<OrderedJson>(const RawRequest& request)>;
  using StatusHandler = std::function<StatusResult(const RawRequest& request)>;
  // Completes later through `done`, on the UI thread.
  using Done = std::function<void(Result<OrderedJson>)>;
  using AsyncHandler = std::function<void(const Json& args, Done done)>;

  explicit CommandTable(WorkQueue& work) : m_work(work) {}

  // Registering a name twice is an error, not an overwrite.
  Result<void> add_json(std::string name, Runs runs, JsonHandler handler);
  Result<void> add_raw(std::string name, Runs runs, RawHandler handler);
  // A raw command whose failures may carry a status of 400 to 599 for the page.
  Result<void> add_raw_with_status(std::string name, Runs runs, StatusHandler handler);
  // For commands that wait on something else (a dialog); disk work they start afterwards
  // goes to work().
  Result<void> add_async(std::string name, AsyncHandler handler);

  [[nodiscard]] bool contains(std::string_view name) const { return m_commands.contains(name); }
  WorkQueue& work() { return m_work; }

  // Runs the named command behind guard_call; `reply` gets exactly one response, on the
  // UI thread: at once for commands on the loop, later for the others.
  void dispatch(platform::BridgeRequest request, platform::BridgeReply reply) noexcept;

  // 200 + application/json for a result; an error status + text/plain for an error text.
  static platform::BridgeResponse to_response(const Result<OrderedJson>& result) noexcept;
  static platform::BridgeResponse to_response(const StatusResult& result) noexcept;

private:
  enum class Kind { json, raw, async };
  struct Command {
    Kind kind;
    Runs runs;
    JsonHandler json;
    StatusHandler raw;
    AsyncHandler async;
  };
  Result<void> add(std::string name, Command command);

  WorkQueue& m_work;
  std::map<std::string, Command, std::less<>> m_commands;
};

// Argument readers: each failure names the argument.
Result<std::string> string_argument(const Json& args, std::string_view name);
Result<bool> bool_argument(const Json& args, std::string_view name);

}  // namespace varnel
