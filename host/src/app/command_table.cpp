/*
 * Keeps the registry of named host commands and turns every call into at most one bridge response.
 * Registration rejects empty names, duplicates and empty handlers. dispatch looks the command up
 * and checks the method. For json and async commands it parses the body as a JSON object; raw
 * commands get the headers and body untouched. Every result goes through to_response. All
 * exceptions are caught inside dispatch, so the page either gets one reply or, when no reply
 * callback was given, nothing at all.
 */
#include "app/command_table.hpp"

#include <memory>
#include <optional>

namespace varnel {

namespace {

// Status mapping: a handler's error text gives 400, an unknown name 404, a non-POST method 405,
// and an exception or encoding failure 500.
constexpr int k_status_command_failed = 400;
constexpr int k_status_unknown_command = 404;
constexpr int k_status_wrong_method = 405;
constexpr int k_status_internal = 500;

// Building the response is noexcept: if setting the body throws, the status and content type still
// go out with an empty body.
platform::BridgeResponse error_response(int status, std::string text) noexcept {
  platform::BridgeResponse response;
  response.status = status;
  response.content_type = "text/plain";
  try {
    response.body = std::move(text);
  } catch (...) {
  }
  return response;
}

// Arguments of JSON commands: an object; an empty body means no arguments.
Result<Json> parse_arguments(const std::string& body) {
  // A whitespace-only body and a literal null both mean no arguments. Arrays, numbers and strings
  // are rejected because handlers read named fields.
  if (body.find_first_not_of(" \t\r\n") == std::string::npos) return Json::object();
  // With allow_exceptions false, malformed JSON yields a discarded value instead of throwing.
  Json args = Json::parse(body, nullptr, /*allow_exceptions=*/false);
  if (args.is_discarded()) return std::unexpected(Error{"arguments are not valid JSON"});
  if (args.is_null()) return Json::object();
  if (!args.is_object()) return std::unexpected(Error{"arguments must be a JSON object"});
  return args;
}

}  // namespace

Result<void> CommandTable::add(std::string name, Command command) {
  if (name.empty()) return std::unexpected(Error{"a command needs a name"});
  // An explicit duplicate check returns an error naming the command, rather than leaving the first
  // registration silently in place.
  if (m_commands.contains(name)) return std::unexpected(Error{"command " + name + " is already registered"});
  m_commands.emplace(std::move(name), std::move(command));
  return {};
}

Result<void> CommandTable::add_json(std::string name, JsonHandler handler) {
  if (!handler) return std::unexpected(Error{"command " + name + " has no handler"});
  // Each Command fills only the handler matching its kind; the other two stay empty and are never
  // called.
  return add(std::move(name), Command{Kind::json, std::move(handler), {}, {}});
}

Result<void> CommandTable::add_raw(std::string name, RawHandler handler) {
  if (!handler) return std::unexpected(Error{"command " + name + " has no handler"});
  return add(std::move(name), Command{Kind::raw, {}, std::move(handler), {}});
}

Result<void> CommandTable::add_async(std::string name, AsyncHandler handler) {
  if (!handler) return std::unexpected(Error{"command " + name + " has no handler"});
  return add(std::move(name), Command{Kind::async, {}, {}, std::move(handler)});
}

platform::BridgeResponse CommandTable::to_response(const Result<OrderedJson>& result) noexcept {
  try {
    if (!result) return error_response(k_status_command_failed, result.error());
    platform::BridgeResponse response;
    response.status = 200;
    response.content_type = "application/json";
    // Invalid UTF-8 in a result (a file name, an environment value) must not throw.
    response.body = result->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return response;
  } catch (const std::exception& e) {
    return error_response(k_status_internal, std::string("cannot encode the result: ") + e.what());
  } catch (...) {
    return error_response(k_status_internal, "cannot encode the result");
  }
}

void CommandTable::dispatch(platform::BridgeRequest request, platform::BridgeReply reply) noexcept {
  // Without a reply callback nobody can be answered, so the command is not even run.
  if (!reply) return;
  std::optional<platform::BridgeResponse> response;  // stays empty while an async command runs
  std::string name;
  try {
    name = request.command;
    const auto it = m_commands.find(name);
    // An empty method is accepted as if it were POST; any other method is refused before the name
    // lookup result is used.
    if (!request.method.empty() && request.method != "POST") {
      response = error_response(k_status_wrong_method, "host commands are called with POST");
    } else if (it == m_commands.end()) {
      response = error_response(k_status_unknown_command, "unknown command: " + name);
    } else if (const Command& command = it->second; command.kind == Kind::raw) {
      response = to_response(command.raw(RawRequest{request.headers, request.body}));
    } else if (auto args = parse_arguments(request.body); !args) {
      response = to_response(std::unexpected(args.error()));
    } else if (command.kind == Kind::json) {
      response = to_response(command.json(*args));
    } else {
      // The page must get one answer, and only one, even if the handler completes twice
      // or throws after handing `done` on.
      auto answered = std::make_shared<bool>(false);
      // once captures reply by value so it outlives dispatch. The shared flag is seen by every
      // copy of once the handler keeps, so a second completion is dropped.
      auto once = [reply, answered](Result<OrderedJson> result) {
        if (*answered) return;
        *answered = true;
        reply(to_response(result));
      };
      // If the handler throws after already calling done, once is a no-op and the exception is
      // swallowed.
      try {
        command.async(*args, once);
      } catch (const std::exception& e) {
        once(std::unexpected(Error{name + " failed: " + e.what()}));
      } catch (...) {
        once(std::unexpected(Error{name + " failed"}));
      }
    }
  } catch (const std::exception& e) {
    // Exceptions from lookup, parsing or a synchronous handler become a 500 prefixed by the
    // command name, which is empty if copying the name itself threw.
    response = error_response(k_status_internal, name + " failed: " + e.what());
  } catch (...) {
    response = error_response(k_status_internal, name + " failed");
  }
  // Only the async branch leaves response empty; its handler replies later through once.
  if (!response) return;
  try {
    reply(std::move(*response));
  } catch (...) {
    // The transport failed; nothing more can be told to the page.
  }
}

// A missing key and a null value are treated alike: {"path":null} gives "missing argument: path".
Result<std::string> string_argument(const Json& args, std::string_view name) {
  const auto it = args.find(name);
  if (it == args.end() || it->is_null()) return std::unexpected(Error{"missing argument: " + std::string(name)});
  if (!it->is_string()) return std::unexpected(Error{"argument " + std::string(name) + " must be text"});
  return it->get<std::string>();
}

Result<bool> bool_argument(const Json& args, std::string_view name) {
  const auto it = args.find(name);
  if (it == args.end() || it->is_null()) return std::unexpected(Error{"missing argument: " + std::string(name)});
  if (!it->is_boolean())
    return std::unexpected(Error{"argument " + std::string(name) + " must be true or false"});
  return it->get<bool>();
}

}  // namespace varnel
