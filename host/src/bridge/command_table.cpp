/*
 * Maps command names to handlers and turns each bridge call into a single response. dispatch first
 * calls guard_call, which refuses anything but POST and wraps the reply so only its first use
 * counts. It then looks up the command and parses JSON arguments unless the command is raw. Next
 * it runs the handler at once, hands it to the work queue whose answer comes back on the loop, or
 * gives an async handler a done callback. Handler outcomes go through to_response, and catch
 * blocks at each level keep dispatch noexcept.
 */
#include "bridge/command_table.hpp"

#include <atomic>
#include <memory>

namespace varnel {

namespace {

// 400 is an ordinary failure text, 404 a name that is not registered, 405 a call that is not POST,
// and 500 a handler that threw or a result that could not be encoded.
constexpr int k_status_command_failed = 400;
constexpr int k_status_unknown_command = 404;
constexpr int k_status_wrong_method = 405;
constexpr int k_status_internal = 500;

// Every non-200 answer is built here, including from inside catch blocks, so it must not throw
// itself.
platform::BridgeResponse error_response(int status, std::string text) noexcept {
  platform::BridgeResponse response;
  response.status = status;
  response.content_type = "text/plain";
  try {
    response.body = std::move(text);
  } catch (...) {}
  return response;
}

// Arguments of JSON commands: an object; an empty body means no arguments.
Result<Json> parse_arguments(const std::string& body) {
  // A body holding only spaces, tabs, carriage returns or line feeds, or nothing at all, skips the
  // parser: "" and " \n" both mean no arguments.
  if (body.find_first_not_of(" \t\r\n") == std::string::npos) return Json::object();
  // With exceptions off, malformed JSON comes back as a discarded value instead of throwing.
  Json args = Json::parse(body, nullptr, /*allow_exceptions=*/false);
  if (args.is_discarded()) return std::unexpected(Error{"arguments are not valid JSON"});
  // A literal null counts like an empty body, while an array or a number such as [1] or 5 is
  // refused.
  if (args.is_null()) return Json::object();
  if (!args.is_object()) return std::unexpected(Error{"arguments must be a JSON object"});
  return args;
}

// A handler's result as a response; what it throws becomes an internal error naming it.
template <class F> platform::BridgeResponse respond(const std::string& name, F&& handler) noexcept {
  // The handler may return Result<OrderedJson> or StatusResult, and overload resolution picks the
  // matching to_response. For example, a "save" handler throwing std::runtime_error("disk full")
  // answers 500 with "save failed: disk full".
  try {
    return CommandTable::to_response(std::forward<F>(handler)());
  } catch (const std::exception& e) {
    return error_response(k_status_internal, name + " failed: " + e.what());
  } catch (...) {
    return error_response(k_status_internal, name + " failed");
  }
}

}  // namespace

std::optional<platform::BridgeReply> guard_call(const platform::BridgeRequest& request,
                                                platform::BridgeReply reply) {
  // An empty reply function can never be answered, so the call is dropped.
  if (!reply) return std::nullopt;
  // The flag is shared by every copy of `once`, and the reply is copied into worker jobs and done
  // callbacks. exchange lets only the first call through, even across threads.
  auto answered = std::make_shared<std::atomic_bool>(false);
  platform::BridgeReply once = [reply = std::move(reply), answered](platform::BridgeResponse response) {
    if (answered->exchange(true)) return;
    try {
      reply(std::move(response));
    } catch (...) {
      // The transport failed; nothing more can be told to the page.
    }
  };
  // A refused call has already been answered here, and nullopt tells the caller not to reply
  // again.
  if (request.method != "POST") {
    once(error_response(k_status_wrong_method, std::string(k_post_only)));
    return std::nullopt;
  }
  return once;
}

Result<void> CommandTable::add(std::string name, Command command) {
  if (name.empty()) return std::unexpected(Error{"a command needs a name"});
  // emplace alone would keep the old entry without a word, so the duplicate is reported instead.
  if (m_commands.contains(name)) return std::unexpected(Error{"command " + name + " is already registered"});
  m_commands.emplace(std::move(name), std::move(command));
  return {};
}

Result<void> CommandTable::add_json(std::string name, Runs runs, JsonHandler handler) {
  if (!handler) return std::unexpected(Error{"command " + name + " has no handler"});
  return add(std::move(name), Command{Kind::json, runs, std::move(handler), {}, {}});
}

Result<void> CommandTable::add_raw(std::string name, Runs runs, RawHandler handler) {
  if (!handler) return std::unexpected(Error{"command " + name + " has no handler"});
  // A plain raw handler is adapted into a status handler with status 0, which to_response turns
  // into 400 because 0 lies outside 400 to 599.
  return add_raw_with_status(
      std::move(name), runs, [handler = std::move(handler)](const RawRequest& request) {
        auto result = handler(request);
        return result ? StatusResult(std::move(*result))
                      : StatusResult(std::unexpected(StatusFailure{0, std::move(result.error())}));
      });
}

Result<void> CommandTable::add_raw_with_status(std::string name, Runs runs, StatusHandler handler) {
  if (!handler) return std::unexpected(Error{"command " + name + " has no handler"});
  return add(std::move(name), Command{Kind::raw, runs, {}, std::move(handler), {}});
}

Result<void> CommandTable::add_async(std::string name, AsyncHandler handler) {
  if (!handler) return std::unexpected(Error{"command " + name + " has no handler"});
  // Async commands are recorded as on_loop, and dispatch never reads `runs` for them.
  return add(std::move(name), Command{Kind::async, Runs::on_loop, {}, {}, std::move(handler)});
}

platform::BridgeResponse CommandTable::to_response(const Result<OrderedJson>& result) noexcept {
  try {
    // The error text becomes the 400 body unchanged.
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

platform::BridgeResponse CommandTable::to_response(const StatusResult& result) noexcept {
  if (result) return to_response(Result<OrderedJson>(*result));
  const auto& failure = result.error();
  // A status of 401 is passed through with its text, while 302 or 0 becomes 400.
  const bool passed_through = failure.status >= 400 && failure.status <= 599;
  return error_response(passed_through ? failure.status : k_status_command_failed, failure.text);
}

void CommandTable::dispatch(platform::BridgeRequest request, platform::BridgeReply reply) noexcept {
  // name and answer live outside the try so the outer catch blocks can still report. A throw
  // inside guard_call leaves answer empty, and then nothing is sent.
  std::string name;
  platform::BridgeReply answer;
  try {
    auto guarded = guard_call(request, std::move(reply));
    if (!guarded) return;
    answer = std::move(*guarded);
    name = request.command;
    const auto it = m_commands.find(name);
    if (it == m_commands.end())
      return answer(error_response(k_status_unknown_command, "unknown command: " + name));
    const Command& command = it->second;

    // Raw commands skip argument parsing and get the body as bytes.
    if (command.kind == Kind::raw) {
      if (command.runs == Runs::on_loop)
        return answer(respond(name, [&] { return command.raw(RawRequest{request.headers, request.body}); }));
      // The request (its body too) moves to the worker; nothing is copied.
      return m_work.run(
          [name, handler = command.raw, request = std::move(request), answer]() mutable -> WorkQueue::Answer {
            // respond catches whatever the handler throws here, so the job always returns an
            // answer for the loop.
            auto response = respond(name, [&] { return handler(RawRequest{request.headers, request.body}); });
            // A large body is released here, not on the loop.
            std::string().swap(request.body);
            // This closure runs later on the loop and owns copies of the reply and the response.
            return [answer, response = std::move(response)] { answer(response); };
          });
    }

    // JSON and async commands both need an object body. A parse failure answers 400 before any
    // handler runs.
    auto args = parse_arguments(request.body);
    if (!args) return answer(to_response(Result<OrderedJson>(std::unexpected(args.error()))));
    if (command.kind == Kind::json) {
      if (command.runs == Runs::on_loop) return answer(respond(name, [&] { return command.json(*args); }));
      return m_work.run(
          [name, handler = command.json, args = std::move(*args), answer]() -> WorkQueue::Answer {
            auto response = respond(name, [&] { return handler(args); });
            return [answer, response = std::move(response)] { answer(response); };
          });
    }

    // The async handler may call done later, and more than once; the guard inside `answer` ignores
    // every call after the first.
    auto done = [answer](Result<OrderedJson> result) { answer(to_response(result)); };
    // If the handler calls done and then throws, the error answer below is ignored because the
    // call was already answered.
    try {
      command.async(*args, done);
    } catch (const std::exception& e) {
      done(std::unexpected(Error{name + " failed: " + e.what()}));
    } catch (...) {
      done(std::unexpected(Error{name + " failed"}));
    }
  } catch (const std::exception& e) {
    // These catch failures in the lookup, in copying the request or handler, or in queuing the
    // job.
    if (answer) answer(error_response(k_status_internal, name + " failed: " + e.what()));
  } catch (...) {
    if (answer) answer(error_response(k_status_internal, name + " failed"));
  }
}

// A missing key and a null value are both "missing". {"path": 3} fails with "argument path must be
// text".
Result<std::string> string_argument(const Json& args, std::string_view name) {
  const auto it = args.find(name);
  if (it == args.end() || it->is_null())
    return std::unexpected(Error{"missing argument: " + std::string(name)});
  if (!it->is_string()) return std::unexpected(Error{"argument " + std::string(name) + " must be text"});
  return it->get<std::string>();
}

// Only a JSON boolean is accepted: the string "true" or the number 1 fails with "must be true or
// false".
Result<bool> bool_argument(const Json& args, std::string_view name) {
  const auto it = args.find(name);
  if (it == args.end() || it->is_null())
    return std::unexpected(Error{"missing argument: " + std::string(name)});
  if (!it->is_boolean())
    return std::unexpected(Error{"argument " + std::string(name) + " must be true or false"});
  return it->get<bool>();
}

}  // namespace varnel
