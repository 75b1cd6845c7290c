/*
 * Provides the encodings and OpenSSL-backed primitives that sign-in uses: base64url both ways,
 * base32 decoding, hex, HMAC, PBKDF2, random tokens, SHA-256 and a constant-time comparison. The
 * encoders and decoders stream bits through a 32-bit buffer and emit a character or byte whenever
 * enough bits have gathered. OpenSSL failures surface as std::runtime_error.
 */
#include "auth/crypto.hpp"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <stdexcept>

namespace vt::demo {
namespace {
constexpr char url_alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
}

// Emits one character per 6 bits and adds no padding. For example, 2 input bytes (16 bits) give
// two full characters plus one holding the last 4 bits shifted left, so three characters in all.
std::string base64url_encode(std::string_view data) {
  std::string out;
  out.reserve((data.size() + 2) / 3 * 4);
  std::uint32_t buf = 0;
  int bits = 0;
  for (unsigned char c : data) {
    buf = (buf << 8) | c;
    bits += 8;
    while (bits >= 6) {
      bits -= 6;
      out.push_back(url_alphabet[(buf >> bits) & 63]);
    }
  }
  if (bits > 0) out.push_back(url_alphabet[(buf << (6 - bits)) & 63]);
  return out;
}

std::optional<std::string> base64url_decode(std::string_view text) {
  // A length of 4n+1 characters leaves 6 spare bits, too few for a byte, so no valid encoding has
  // that length.
  if (text.size() % 4 == 1) return std::nullopt;
  std::string out;
  std::uint32_t buf = 0;
  int bits = 0;
  for (char c : text) {
    int v;
    if (c >= 'A' && c <= 'Z')
      v = c - 'A';
    else if (c >= 'a' && c <= 'z')
      v = c - 'a' + 26;
    else if (c >= '0' && c <= '9')
      v = c - '0' + 52;
    else if (c == '-')
      v = 62;
    else if (c == '_')
      v = 63;
    else
      return std::nullopt;
    // Only the low bits of buf are ever read, so high bits shifted out of the 32-bit buffer do not
    // matter.
    buf = (buf << 6) | static_cast<std::uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<char>((buf >> bits) & 0xFF));
    }
  }
  // Leftover bits must be zero, or two texts would decode to the same bytes.
  if (bits > 0 && (buf & ((1u << bits) - 1)) != 0) return std::nullopt;
  return out;
}

std::optional<bytes> base32_decode(std::string_view text) {
  bytes out;
  std::uint32_t buf = 0;
  int bits = 0;
  for (char c : text) {
    // Padding and spaces are skipped wherever they appear, and lower-case letters map like
    // upper-case. Fewer than 8 bits left at the end are discarded; for example, 8 characters (40
    // bits) give exactly 5 bytes.
    if (c == '=' || c == ' ') continue;
    int v;
    if (c >= 'A' && c <= 'Z')
      v = c - 'A';
    else if (c >= 'a' && c <= 'z')
      v = c - 'a';
    else if (c >= '2' && c <= '7')
      v = c - '2' + 26;
    else
      return std::nullopt;
    buf = (buf << 5) | static_cast<std::uint32_t>(v);
    bits += 5;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<std::uint8_t>((buf >> bits) & 0xFF));
    }
  }
  return out;
}

bytes hmac(std::string_view digest, std::string_view key, std::string_view data) {
  // Any digest name other than exactly "SHA1" selects SHA-256.
  const EVP_MD* md = digest == "SHA1" ? EVP_sha1() : EVP_sha256();
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  if (!HMAC(md, key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(data.data()),
            data.size(), out, &len))
    throw std::runtime_error("HMAC failed");
  return bytes(out, out + len);
}

bytes pbkdf2_sha256(std::string_view password, std::string_view salt, int iterations, std::size_t length) {
  bytes out(length);
  if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                        reinterpret_cast<const unsigned char*>(salt.data()), static_cast<int>(salt.size()),
                        iterations, EVP_sha256(), static_cast<int>(length), out.data()) != 1)
    throw std::runtime_error("PBKDF2 failed");
  return out;
}

// Returns n random bytes as base64url text of about 4n/3 characters; for example, 32 bytes give 43
// characters.
std::string random_token(std::size_t n) {
  std::string raw(n, '\0');
  if (RAND_bytes(reinterpret_cast<unsigned char*>(raw.data()), static_cast<int>(n)) != 1)
    throw std::runtime_error("no randomness");
  return base64url_encode(raw);
}

std::string to_hex(const bytes& b) {
  static constexpr char hex[] = "0123456789abcdef";
  std::string out;
  for (auto c : b) {
    // Writes the high nibble first, in lower-case digits, so byte 0x3c becomes "3c".
    out.push_back(hex[c >> 4]);
    out.push_back(hex[c & 15]);
  }
  return out;
}

std::optional<bytes> from_hex(std::string_view hex) {
  // An odd length cannot split into pairs. Digits of either case are accepted.
  if (hex.size() % 2) return std::nullopt;
  bytes out;
  auto val = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    int hi = val(hex[i]), lo = val(hex[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
  }
  return out;
}

bool constant_time_equal(std::string_view a, std::string_view b) {
  // Lengths are compared directly. Only the content comparison takes the same time wherever the
  // bytes differ.
  if (a.size() != b.size()) return false;
  return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}
}  // namespace vt::demo

namespace vt::demo {
// Returns the 32-byte digest as 64 lower-case hex characters.
std::string sha256_hex(std::string_view data) {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  if (EVP_Digest(data.data(), data.size(), out, &len, EVP_sha256(), nullptr) != 1)
    throw std::runtime_error("SHA-256 failed");
  return to_hex(bytes(out, out + len));
}
}  // namespace vt::demo
