/*
 * Builds and reads the message a later launch sends to the running instance, and derives the
 * per-user name it listens on. encode_activation builds the payload first so its length is known,
 * then puts the magic and that length in front. activation_frame_size lets a reader that collects
 * bytes learn when a whole frame has arrived, and decode_activation reuses it to check the header
 * before walking the strings. Every integer is written by put_u32 and read by get_u32 in
 * little-endian order.
 */
#include "app/instance_protocol.hpp"

namespace varnel {

namespace {

// Appends `v` lowest byte first: 0x01020304 becomes the bytes 04 03 02 01.
void put_u32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Walks from the highest byte down, shifting earlier bits left; there is no bounds check, so the
// caller must know four bytes exist from `at`.
std::uint32_t get_u32(std::string_view in, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i)
    v = (v << 8) | static_cast<unsigned char>(in[at + static_cast<std::size_t>(i)]);
  return v;
}

Error malformed(std::string_view why) { return "malformed activation message: " + std::string(why); }

}  // namespace

// Works byte by byte, so a multi-byte UTF-8 character becomes several "_"; "my app" with user 1000
// gives "my_app.uid1000".
std::string instance_socket_name(std::string_view app_id, std::uint32_t user_id) {
  std::string name;
  for (const char c : app_id) {
    const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      c == '.' || c == '-' || c == '_';
    name += keep ? c : '_';
  }
  return name + ".uid" + std::to_string(user_id);
}

Result<std::string> encode_activation(const platform::Activation& activation) {
  // The working directory is counted as the first string, so an activation with no arguments still
  // sends one.
  const std::size_t count = activation.arguments.size() + 1;
  if (count > k_max_activation_strings) return std::unexpected(malformed("too many arguments"));
  std::string payload;
  put_u32(payload, static_cast<std::uint32_t>(count));
  const auto add = [&](const std::string& s) {
    put_u32(payload, static_cast<std::uint32_t>(s.size()));
    payload += s;
  };
  // Checked on its own so a huge directory fails before it is copied into the payload.
  if (activation.working_directory.size() > k_max_activation_payload)
    return std::unexpected(malformed("too long"));
  add(activation.working_directory);
  for (const auto& argument : activation.arguments) {
    // Checked before each append so the payload never grows far past the limit; the 4-byte length
    // prefixes are not counted here, which the check after the loop covers.
    if (payload.size() + argument.size() > k_max_activation_payload)
      return std::unexpected(malformed("too long"));
    add(argument);
  }
  if (payload.size() > k_max_activation_payload) return std::unexpected(malformed("too long"));
  // The magic is 4 characters and the length 4 bytes, which makes the 8-byte header the reader
  // expects.
  std::string frame(k_activation_magic);
  put_u32(frame, static_cast<std::uint32_t>(payload.size()));
  return frame + payload;
}

Result<std::optional<std::size_t>> activation_frame_size(std::string_view received) {
  // Only the part of the magic that has arrived is compared: "VX" fails after two bytes, while
  // "VT" alone passes and waits for more.
  const std::size_t magic_seen = std::min(received.size(), k_activation_magic.size());
  if (received.substr(0, magic_seen) != k_activation_magic.substr(0, magic_seen))
    return std::unexpected(malformed("wrong magic"));
  // A short header is not an error: the empty optional tells the reader to keep reading.
  if (received.size() < k_activation_header_size) return std::optional<std::size_t>{};
  const std::uint32_t payload = get_u32(received, 4);
  // The length is checked before the reader waits for the payload, so no frame can make it buffer
  // more than the limit plus the header.
  if (payload > k_max_activation_payload) return std::unexpected(malformed("too long"));
  return std::optional<std::size_t>{k_activation_header_size + payload};
}

Result<platform::Activation> decode_activation(std::string_view frame) {
  auto size = activation_frame_size(frame);
  if (!size) return std::unexpected(size.error());
  // An empty optional means the header itself is incomplete, which for a whole frame is
  // truncation.
  if (!*size || frame.size() < **size) return std::unexpected(malformed("truncated"));
  if (frame.size() > **size) return std::unexpected(malformed("trailing bytes"));

  std::string_view payload = frame.substr(k_activation_header_size);
  if (payload.size() < 4) return std::unexpected(malformed("truncated"));
  const std::uint32_t count = get_u32(payload, 0);
  // A count of zero is refused because the working directory is always the first string, so
  // strings.front() below always exists.
  if (count == 0 || count > k_max_activation_strings) return std::unexpected(malformed("bad string count"));
  std::size_t at = 4;
  std::vector<std::string> strings;
  strings.reserve(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    // Written as a subtraction because `at` never passes payload.size(): each step only advances
    // by lengths already checked to fit.
    if (payload.size() - at < 4) return std::unexpected(malformed("truncated"));
    const std::uint32_t length = get_u32(payload, at);
    at += 4;
    if (payload.size() - at < length) return std::unexpected(malformed("truncated"));
    strings.emplace_back(payload.substr(at, length));
    at += length;
  }
  // A count smaller than the strings actually present leaves bytes behind, which is refused.
  if (at != payload.size()) return std::unexpected(malformed("trailing bytes"));

  platform::Activation activation;
  activation.working_directory = std::move(strings.front());
  activation.arguments.assign(std::make_move_iterator(strings.begin() + 1),
                              std::make_move_iterator(strings.end()));
  return activation;
}

}  // namespace varnel
