// Fuzzes what the page may name for the host to fetch, and the checksum lists the host
// reads back: an accepted download path always yields an address on the service's own
// origin with nothing that could climb out of its path, and any list text parses into
// entries that write back and read again unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "archive/checksum_list.hpp"
#include "archive/service_address.hpp"

namespace {

constexpr std::string_view k_origin = "http://127.0.0.1:5080";

void check_address(std::string_view path) {
  const auto address = varnel::service_address(k_origin, path);
  if (!address) return;
  const std::string& text = *address;
  if (text.rfind(std::string(k_origin) + "/", 0) != 0 || text.rfind(std::string(k_origin) + "//", 0) == 0)
    std::abort();
  if (!varnel::on_origin(k_origin, text)) std::abort();
  for (const char c : text)
    if (c == '\\' || c == '#' || static_cast<unsigned char>(c) <= ' ' ||
        static_cast<unsigned char>(c) >= 0x7F)
      std::abort();
  const std::string_view just_path = path.substr(0, path.find('?'));
  if (just_path.find("/../") != std::string_view::npos || just_path.ends_with("/..") ||
      just_path.find("/./") != std::string_view::npos || just_path.ends_with("/."))
    std::abort();
}

void check_list(std::string_view text) {
  const auto entries = varnel::parse_checksum_list(text);
  for (const auto& entry : entries)
    if (entry.sha256.size() != 64 || entry.name.empty() || entry.name.find('\n') != std::string::npos)
      std::abort();
  const std::string written = varnel::format_checksum_list(entries);
  const auto again = varnel::parse_checksum_list(written);
  if (again.size() != entries.size()) std::abort();
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (again[i].sha256 != entries[i].sha256 || again[i].name != entries[i].name) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  check_address(input);
  check_list(input);
  return 0;
}
