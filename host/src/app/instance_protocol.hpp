#pragma once
// The platform-free half of "one instance per user": where the running instance listens,
// and the activation message a later launch sends it.
//
// Frame: "VTA1" magic, a 4-byte little-endian payload length, then the payload: a 4-byte
// little-endian count of strings, then each string as a 4-byte little-endian length and
// its bytes. The first string is the working directory, the rest are the arguments.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.hpp"

namespace varnel {

inline constexpr std::string_view k_activation_magic = "VTA1";
inline constexpr std::size_t k_activation_header_size = 8;
inline constexpr std::size_t k_max_activation_payload = 1 << 20;  // far above any real command line
inline constexpr std::size_t k_max_activation_strings = 4096;

// A socket name unique per application and user, e.g. "com.varnelpro.screenmonitor.uid1000".
// Characters other than letters, digits, ".", "-" and "_" in `app_id` become "_".
std::string instance_socket_name(std::string_view app_id, std::uint32_t user_id);

// Full frame of an activation.
Result<std::string> encode_activation(const platform::Activation& activation);

// Given the first bytes received, the size of the whole frame once the 8-byte header is
// there (nullopt while it is not); an error for bytes that are not an activation.
Result<std::optional<std::size_t>> activation_frame_size(std::string_view received);

// Decodes one whole frame; anything malformed, truncated or trailing is an error.
Result<platform::Activation> decode_activation(std::string_view frame);

}  // namespace varnel
