#pragma once
// SHA-256 over bytes that arrive piece by piece (a download, a file read in blocks).
#include <memory>
#include <string>
#include <string_view>

#include <openssl/evp.h>

#include "platform/platform.hpp"

namespace varnel {

class Sha256 {
public:
  static Result<Sha256> start();
  Result<void> update(std::string_view bytes);
  // 64 lowercase hex digits; the digest cannot be updated afterwards.
  Result<std::string> finish();

private:
  explicit Sha256(EVP_MD_CTX* ctx) : m_ctx(ctx, &EVP_MD_CTX_free) {}
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> m_ctx;
};

std::string to_hex(const unsigned char* bytes, std::size_t size);

}  // namespace varnel
