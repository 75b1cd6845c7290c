/*
 * Reads, parses, formats and updates a folder's SHA256SUMS list. read_checksum_list loads the
 * whole file through a directory descriptor, and parse_checksum_list keeps only well-formed lines,
 * lowercasing their digests. format_checksum_list writes entries back in sha256sum's two-space
 * form. record_checksum ties these together: it reads the list, sets or adds one name, then
 * replaces the whole list through replace_file_in.
 */
#include "archive/checksum_list.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>

namespace varnel {

namespace {

constexpr std::size_t k_digest_digits = 64;

bool same_name_ignoring_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

bool is_digest(std::string_view text) {
  return text.size() == k_digest_digits && std::all_of(text.begin(), text.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
         });
}

std::string lowercase(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

bool is_checksum_list_file(std::string_view name) {
  // Both comparisons ignore case, so "sha256sums.PART" matches as well.
  return same_name_ignoring_case(name, k_checksum_list) ||
         same_name_ignoring_case(name, std::string(k_checksum_list) + ".part");
}

std::vector<ChecksumEntry> parse_checksum_list(std::string_view text) {
  std::vector<ChecksumEntry> entries;
  while (!text.empty()) {
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // Moves past the newline; a last line without one takes the rest of the text.
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    // Strips the CR of CRLF line endings before checking the layout.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // A line needs at least one name character after the digest and its two separator characters,
    // so a line of 66 characters or fewer is skipped.
    if (line.size() <= k_digest_digits + 2 || !is_digest(line.substr(0, k_digest_digits))) continue;
    const char mode = line[k_digest_digits + 1];
    // Position 64 must be a space and position 65 a space or '*' (sha256sum's binary marker); both
    // forms parse alike.
    if (line[k_digest_digits] != ' ' || (mode != ' ' && mode != '*')) continue;
    const std::string_view name = line.substr(k_digest_digits + 2);
    // No saved name holds a control character; such a line was not written by the host.
    if (std::any_of(name.begin(), name.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }))
      continue;
    // The digest is stored lowercase, as ChecksumEntry expects; the name is kept byte for byte.
    entries.push_back(
        {lowercase(line.substr(0, k_digest_digits)), std::string(line.substr(k_digest_digits + 2))});
  }
  return entries;
}

std::string format_checksum_list(const std::vector<ChecksumEntry>& entries) {
  std::string text;
  // Reserves 64 digits plus 40 bytes per entry as a size guess; longer names just grow the string.
  text.reserve(entries.size() * (k_digest_digits + 40));
  for (const auto& entry : entries) {
    text += entry.sha256;
    // Always writes two spaces, so an entry read with '*' is written back in text form.
    text += "  ";
    text += entry.name;
    text += '\n';
  }
  return text;
}

Result<std::vector<ChecksumEntry>> read_checksum_list(int dir) {
  Fd file(::openat(dir, std::string(k_checksum_list).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (!file) {
    // A missing list is an empty list; any other open failure is an error.
    if (errno == ENOENT) return std::vector<ChecksumEntry>{};
    return std::unexpected(system_text(errno));
  }
  std::string text;
  char buffer[64 * 1024];
  while (true) {
    const ssize_t n = ::read(file.get(), buffer, sizeof buffer);
    // A read interrupted by a signal is retried rather than failing the whole list.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::unexpected(system_text(errno));
    if (n == 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  return parse_checksum_list(text);
}

Result<void> record_checksum(int dir, const std::string& name, const std::string& sha256,
                             FileOperations& files) {
  auto entries = read_checksum_list(dir);
  if (!entries) return std::unexpected(entries.error());
  const auto it =
      std::find_if(entries->begin(), entries->end(), [&](const auto& e) { return e.name == name; });
  if (it != entries->end())
    it->sha256 = sha256;
  else
    entries->push_back({sha256, name});
  // The list is replaced whole and made readable by all, like the saved files.
  return replace_file_in(dir, std::string(k_checksum_list), format_checksum_list(*entries),
                         FileAccess::readable_by_all, files);
}

}  // namespace varnel
