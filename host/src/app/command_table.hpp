#pragma once
// The host commands the page calls through the bridge: name → handler.
// A handler returns its JSON result or the exact error text; one noexcept boundary
// (dispatch) turns either into a bridge response, so no exception reaches the web view.
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/platform.hpp"

namespace varnel {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

// What a raw-body command sees of the request: headers (names in lower case) and bytes.
struct RawRequest {
  const std::map<std::string, std::string>& headers;
  const std::string& body;
};

class CommandTable {
public:
  using JsonHandler = std::function<Result<OrderedJson>(const Json& args)>;
  using RawHandler = std::function<Result<OrderedJson>(const RawRequest& request)>;
  // Completes later through `done`, on the UI thread.
  using Done = std::function<void(Result<OrderedJson>)>;
  using AsyncHandler = std::function<void(const Json& args, Done done)>;

  // Registering a name twice is an error, not an overwrite.
  Result<void> add_json(std::string name, JsonHandler handler);
  Result<void> add_raw(std::string name, RawHandler handler);
  Result<void> add_async(std::string name, AsyncHandler handler);

  [[nodiscard]] bool contains(std::string_view name) const { return m_commands.contains(name); }

  // Runs the named command; `reply` gets exactly one response: at once for synchronous
  // commands, later for asynchronous ones.
  void dispatch(platform::BridgeRequest request, platform::BridgeReply reply) noexcept;

  // 200 + application/json for a result; an error status + text/plain for an error text.
  static platform::BridgeResponse to_response(const Result<OrderedJson>& result) noexcept;

private:
  enum class Kind { json, raw, async };
  struct Command {
    Kind kind;
    JsonHandler json;
    RawHandler raw;
    AsyncHandler async;
  };
  Result<void> add(std::string name, Command command);

  std::map<std::string, Command, std::less<>> m_commands;
};

// Argument readers: each failure names the argument.
Result<std::string> string_argument(const Json& args, std::string_view name);
Result<bool> bool_argument(const Json& args, std::string_view name);

}  // namespace varnel
