/*
 * Implements the JSON hub protocol's framing and messages. hub_record_reader splits incoming bytes
 * on the 0x1E separator. parse_hub_handshake and parse_hub_message turn one record into a checked
 * handshake or a hub_message variant. The record builders serialise server messages and append the
 * separator. Malformed input is reported as an error text through std::expected, with JSON parsed
 * in non-throwing mode, and members are checked in a fixed order so the first failing member
 * decides the text.
 */
#include "hub/hub_protocol.hpp"

namespace vt::demo {
using json = nlohmann::json;

// Each pass takes the text up to the next separator, joins it to any pending partial record and
// emits it; the tail after the last separator stays pending. With a limit of 10, pending "abc"
// plus "de", separator, "fg" yields the record "abcde" and leaves "fg" pending.
bool hub_record_reader::feed(std::string_view bytes, std::vector<std::string>& out) {
  while (!bytes.empty()) {
    auto end = bytes.find(hub_record_separator);
    if (end == std::string_view::npos) {
      // The limit counts the unfinished record only: 8 pending plus 5 new bytes against a limit of
      // 10 fails before anything is appended.
      if (m_pending.size() + bytes.size() > m_max_pending) return false;
      m_pending.append(bytes);
      return true;
    }
    // A record that completes in this message is still measured, so a finished record longer than
    // the limit is refused too; one exactly at the limit passes.
    if (m_pending.size() + end > m_max_pending) return false;
    m_pending.append(bytes.substr(0, end));
    out.push_back(std::move(m_pending));
    // After the move the string's contents are unspecified, so clear() puts it back to a known
    // empty state for the next record.
    m_pending.clear();
    // end + 1 skips the separator. Two adjacent separators emit an empty record.
    bytes.remove_prefix(end + 1);
  }
  return true;
}

std::string hub_record(const json& message) {
  // Invalid UTF-8 in a text we send is replaced rather than thrown on.
  auto text = message.dump(-1, ' ', false, json::error_handler_t::replace);
  text.push_back(hub_record_separator);
  return text;
}

namespace {

// These texts become the error strings the parsers below return.
std::string missing(std::string_view name) {
  return "Missing required property '" + std::string{name} + "'.";
}
std::string wrong_type(std::string_view name, std::string_view type) {
  return "Expected '" + std::string{name} + "' to be of type " + std::string{type} + ".";
}

// Parses with exceptions off, so malformed text comes back as a discarded value. `what` names the
// record in the error, as in "The message is not valid JSON."
std::expected<json, std::string> parse_object(std::string_view record, std::string_view what) {
  auto parsed = json::parse(record, nullptr, false);
  if (parsed.is_discarded()) return std::unexpected("The " + std::string{what} + " is not valid JSON.");
  if (!parsed.is_object()) return std::unexpected("The " + std::string{what} + " must be a JSON object.");
  return parsed;
}

// A required text member.
std::expected<std::string, std::string> required_string(const json& obj, std::string_view name) {
  auto it = obj.find(name);
  // An explicit null counts as absence, so {"target": null} reports "Missing required property
  // 'target'."
  if (it == obj.end() || it->is_null()) return std::unexpected(missing(name));
  if (!it->is_string()) return std::unexpected(wrong_type(name, "String"));
  return it->get<std::string>();
}

std::expected<std::optional<std::string>, std::string> optional_string(const json& obj,
                                                                       std::string_view name) {
  auto it = obj.find(name);
  // Absent and null both give an empty optional; only a present value that is not a string is
  // refused.
  if (it == obj.end() || it->is_null()) return std::optional<std::string>{};
  if (!it->is_string()) return std::unexpected(wrong_type(name, "String"));
  return std::optional<std::string>{it->get<std::string>()};
}

std::expected<json, std::string> required_array(const json& obj, std::string_view name) {
  auto it = obj.find(name);
  if (it == obj.end() || it->is_null()) return std::unexpected(missing(name));
  if (!it->is_array()) return std::unexpected(wrong_type(name, "Array"));
  // Returns a copy of the array. An empty array passes, and no length is checked here.
  return *it;
}

// invocationId is checked first, then target, then arguments, so a message wrong in several
// members reports the first of these.
std::expected<hub_message, std::string> parse_invocation(const json& obj) {
  auto id = optional_string(obj, "invocationId");
  if (!id) return std::unexpected(id.error());
  auto target = required_string(obj, "target");
  if (!target) return std::unexpected(target.error());
  auto args = required_array(obj, "arguments");
  if (!args) return std::unexpected(args.error());
  hub_invocation inv{*id, std::move(*target), std::move(*args), {}};
  // streamIds may be absent or null, leaving the list empty. Otherwise each element must be a
  // string, and the first one that is not ends parsing with an error.
  if (auto it = obj.find("streamIds"); it != obj.end() && !it->is_null()) {
    if (!it->is_array()) return std::unexpected(wrong_type("streamIds", "Array"));
    for (const auto& s : *it) {
      if (!s.is_string()) return std::unexpected(wrong_type("streamIds", "Array of String"));
      inv.stream_ids.push_back(s.get<std::string>());
    }
  }
  return inv;
}

}  // namespace

// Checks in order: a JSON object, protocol a string, version present and an integer, protocol
// "json", version in range. For example {"protocol":"messagepack","version":1} fails with "The
// protocol 'messagepack' is not supported."
std::expected<hub_handshake, std::string> parse_hub_handshake(std::string_view record) {
  auto obj = parse_object(record, "handshake request");
  if (!obj) return std::unexpected(obj.error());
  auto protocol = required_string(*obj, "protocol");
  if (!protocol) return std::unexpected(protocol.error());
  auto version = obj->find("version");
  if (version == obj->end() || version->is_null()) return std::unexpected(missing("version"));
  // is_number_integer rejects 1.0, so a floating-point version is a type error.
  if (!version->is_number_integer()) return std::unexpected(wrong_type("version", "Integer"));
  if (*protocol != "json") return std::unexpected("The protocol '" + *protocol + "' is not supported.");
  // Versions 1 and 2 of the JSON protocol read and write the same messages here;
  // the stateful-reconnect additions of version 2 are never negotiated.
  auto v = version->get<std::int64_t>();
  // The range check runs on the 64-bit value before narrowing, so the cast to int below stays in
  // range. Version 0 is accepted, and 3 gets "The server does not support version 3 of the 'json'
  // protocol."
  if (v < 0 || v > 2)
    return std::unexpected("The server does not support version " + std::to_string(v) +
                           " of the 'json' protocol.");
  return hub_handshake{std::move(*protocol), static_cast<int>(v)};
}

// A successful handshake is answered with the empty object {} and the separator.
std::string hub_handshake_ok() { return hub_record(json::object()); }

std::string hub_handshake_error(std::string_view message) {
  return hub_record(json{{"error", std::string{message}}});
}

// Only type is required up front. The members a type needs are checked in its own case, and an
// integer type with no case becomes hub_unknown rather than an error.
std::expected<hub_message, std::string> parse_hub_message(std::string_view record) {
  auto obj = parse_object(record, "message");
  if (!obj) return std::unexpected(obj.error());
  auto type = obj->find("type");
  if (type == obj->end() || type->is_null()) return std::unexpected(missing("type"));
  if (!type->is_number_integer()) return std::unexpected(wrong_type("type", "Integer"));
  auto t = type->get<std::int64_t>();

  // with_id reads the required invocationId and hands it to a builder, for the three types that
  // keep nothing else.
  auto with_id = [&](auto make) -> std::expected<hub_message, std::string> {
    auto id = required_string(*obj, "invocationId");
    if (!id) return std::unexpected(id.error());
    return make(std::move(*id));
  };

  switch (t) {
  case static_cast<int>(hub_message_type::invocation):
    return parse_invocation(*obj);
  // Unlike a plain invocation, a stream invocation must carry invocationId. Its streamIds member
  // is not read.
  case static_cast<int>(hub_message_type::stream_invocation): {
    auto id = required_string(*obj, "invocationId");
    if (!id) return std::unexpected(id.error());
    auto target = required_string(*obj, "target");
    if (!target) return std::unexpected(target.error());
    auto args = required_array(*obj, "arguments");
    if (!args) return std::unexpected(args.error());
    return hub_stream_invocation{std::move(*id), std::move(*target), std::move(*args)};
  }
  case static_cast<int>(hub_message_type::stream_item):
    // Only the id of a stream item or incoming completion is kept; its item, result or error
    // members are not read.
    return with_id([](std::string id) -> hub_message { return hub_stream_item{std::move(id)}; });
  case static_cast<int>(hub_message_type::completion):
    return with_id([](std::string id) -> hub_message { return hub_completion_in{std::move(id)}; });
  case static_cast<int>(hub_message_type::cancel_invocation):
    return with_id([](std::string id) -> hub_message { return hub_cancel{std::move(id)}; });
  case static_cast<int>(hub_message_type::ping):
    return hub_ping{};
  case static_cast<int>(hub_message_type::close): {
    auto error = optional_string(*obj, "error");
    if (!error) return std::unexpected(error.error());
    // allowReconnect defaults to false when absent or null.
    bool allow = false;
    if (auto it = obj->find("allowReconnect"); it != obj->end() && !it->is_null()) {
      if (!it->is_boolean()) return std::unexpected(wrong_type("allowReconnect", "Boolean"));
      allow = it->get<bool>();
    }
    return hub_close{std::move(*error), allow};
  }
  // Types 8 and 9 (ack, sequence) have no case and land here as well.
  default:
    return hub_unknown{static_cast<int>(t)};
  }
}

// Server-to-client invocations carry no invocationId, so the client answers them with no
// completion.
std::string hub_invocation_record(std::string_view target, const json& arguments) {
  return hub_record(json{{"type", 1}, {"target", std::string{target}}, {"arguments", arguments}});
}

std::string hub_completion_record(std::string_view invocation_id, const json& result) {
  return hub_record(json{{"type", 3}, {"invocationId", std::string{invocation_id}}, {"result", result}});
}

// Leaves out result, the form used when a method returns nothing.
std::string hub_completion_void_record(std::string_view invocation_id) {
  return hub_record(json{{"type", 3}, {"invocationId", std::string{invocation_id}}});
}

std::string hub_error_completion_record(std::string_view invocation_id, std::string_view error) {
  return hub_record(
      json{{"type", 3}, {"invocationId", std::string{invocation_id}}, {"error", std::string{error}}});
}

std::string hub_ping_record() { return hub_record(json{{"type", 6}}); }

// error is written only when given, while allowReconnect is always written. With the default
// sorted keys, no error gives {"allowReconnect":false,"type":7}.
std::string hub_close_record(std::optional<std::string_view> error, bool allow_reconnect) {
  json msg{{"type", 7}};
  if (error) msg["error"] = std::string{*error};
  msg["allowReconnect"] = allow_reconnect;
  return hub_record(msg);
}

}  // namespace vt::demo
