// Fuzzes the activation message a later launch sends the running instance: decoding never
// crashes, and whatever decodes re-encodes to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "app/instance_protocol.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  (void)varnel::activation_frame_size(bytes);
  const auto decoded = varnel::decode_activation(bytes);
  if (!decoded) return 0;
  const auto encoded = varnel::encode_activation(*decoded);
  if (!encoded || *encoded != bytes) {
    std::fprintf(stderr, "decoded activation does not re-encode to the same frame\n");
    std::abort();
  }
  return 0;
}
