#pragma once
// Whole-file reads and writes for arranging and checking what a test left on disk.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace varnel::testing {

inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Creates the missing parent folders first.
inline void write_file(const std::filesystem::path& path, const std::string& content) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << content;
}

}  // namespace varnel::testing
