/*
 * Wraps an OpenSSL EVP digest context for SHA-256: start allocates and initialises it, update
 * feeds bytes in any number of pieces, and finish writes the digest and turns it into lowercase
 * hex.
 */
#include "archive/sha256.hpp"

namespace varnel {

Result<Sha256> Sha256::start() {
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  if (ctx == nullptr) return std::unexpected(Error{"cannot start SHA-256"});
  // The context belongs to `hash` before initialisation is checked, so a failed init still frees
  // it when `hash` leaves scope.
  Sha256 hash(ctx);
  if (EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr) != 1)
    return std::unexpected(Error{"cannot start SHA-256"});
  return hash;
}

Result<void> Sha256::update(std::string_view bytes) {
  if (EVP_DigestUpdate(m_ctx.get(), bytes.data(), bytes.size()) != 1)
    return std::unexpected(Error{"SHA-256 failed"});
  return {};
}

Result<std::string> Sha256::finish() {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (EVP_DigestFinal_ex(m_ctx.get(), digest, &size) != 1) return std::unexpected(Error{"SHA-256 failed"});
  return to_hex(digest, size);
}

std::string to_hex(const unsigned char* bytes, std::size_t size) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(size * 2);
  for (std::size_t i = 0; i < size; ++i) {
    // The high nibble comes first, so the byte 0xA7 becomes "a7".
    out += digits[bytes[i] >> 4];
    out += digits[bytes[i] & 0x0F];
  }
  return out;
}

}  // namespace varnel
