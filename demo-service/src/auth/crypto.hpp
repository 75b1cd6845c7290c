#pragma once
// Thin wrappers over OpenSSL for the few primitives sign-in needs.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vt::demo {
using bytes = std::vector<std::uint8_t>;

std::string base64url_encode(std::string_view data);
std::optional<std::string> base64url_decode(std::string_view text);  // strict: no padding, url alphabet
std::optional<bytes> base32_decode(std::string_view text);           // RFC 4648, padding and case ignored

bytes hmac(std::string_view digest /* "SHA1" | "SHA256" */, std::string_view key, std::string_view data);
bytes pbkdf2_sha256(std::string_view password, std::string_view salt, int iterations, std::size_t length);
std::string random_token(std::size_t bytes_of_entropy);  // base64url text
std::string to_hex(const bytes& b);
std::optional<bytes> from_hex(std::string_view hex);
// Comparison whose time does not depend on where the inputs differ.
bool constant_time_equal(std::string_view a, std::string_view b);
}  // namespace vt::demo

namespace vt::demo {
std::string sha256_hex(std::string_view data);
}
