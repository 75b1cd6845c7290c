#pragma once
// The checksum list that every folder of saved files keeps, in the text form of
// sha256sum ("{64 hex}  {name}\n"), so `sha256sum -c SHA256SUMS` in that folder proves the
// copies with no tool of ours. It is replaced whole after each saved file, through a
// flushed temporary list, so a crash leaves the old list or the new one, never a torn line.
#include <string>
#include <string_view>
#include <vector>

#include "archive/durable_write.hpp"

namespace varnel {

inline constexpr std::string_view k_checksum_list = "SHA256SUMS";

struct ChecksumEntry {
  std::string sha256;  // 64 lowercase hex digits
  std::string name;
};

// The list's own name and its temporary file's, in any letter case (they are one name on
// Windows): no saved file may take them.
bool is_checksum_list_file(std::string_view name);

// Whole entries only: a line that is not 64 hex digits, two spaces (or a space and "*")
// and a name without control characters is skipped.
std::vector<ChecksumEntry> parse_checksum_list(std::string_view text);
std::string format_checksum_list(const std::vector<ChecksumEntry>& entries);

// The list in the open folder `dir`; a folder without one has an empty list.
Result<std::vector<ChecksumEntry>> read_checksum_list(int dir);

// Reads the list afresh, sets `name`'s entry (replacing an old one, else adding it) and
// replaces the list durably. Reading it afresh is what repairs a list that lost an entry
// when the host stopped between a file's rename and the list's.
Result<void> record_checksum(int dir, const std::string& name, const std::string& sha256,
                             FileOperations& files = system_file_operations());

}  // namespace varnel
