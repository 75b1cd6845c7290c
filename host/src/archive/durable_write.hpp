#pragma once
// Writes a file below a folder so that its final name never names half-written content,
// then reads it back to prove what landed on disk.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.hpp"

namespace varnel {

struct WriteResult {
  std::uint64_t size = 0;
  std::string sha256;  // 64 lowercase hex digits
  std::string path;
};

// Creates the folder and the segments' parent folders, writes "<name>.part" beside the
// target, flushes it, renames it over the target, flushes the folder, then reads the
// target back in fixed-size blocks while hashing, so only one copy of the body is ever
// held. Every component below `folder` is opened without following symbolic links: an
// existing link in the path is refused as an unsafe segment.
Result<WriteResult> durable_write(const std::filesystem::path& folder, const std::vector<std::string>& segments,
                                  std::string_view body);

// SHA-256 of a file read in fixed-size blocks; size and hex digest.
Result<WriteResult> hash_file(int fd);

std::string to_hex(const unsigned char* bytes, std::size_t size);

}  // namespace varnel
