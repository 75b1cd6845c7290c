// Build step: turns the encoded recordings into a C++ source, so the service
// carries its clips and needs no data folder at run time.
//   media_clip_embed OUT.cpp CLIP.mp4=SECONDS...
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s OUT.cpp CLIP.mp4=SECONDS...\n", argv[0]);
    return 2;
  }
  std::string out = "// Made at build time from encoded clips; do not edit.\n"
                    "#include \"media/recorded_clips.hpp\"\n\n"
                    "namespace vt::demo::media {\nnamespace {\n";
  std::vector<std::string> seconds;
  for (int i = 2; i < argc; ++i) {
    std::string arg = argv[i];
    auto eq = arg.rfind('=');
    if (eq == std::string::npos) {
      std::fprintf(stderr, "%s: expected CLIP=SECONDS\n", argv[i]);
      return 2;
    }
    seconds.push_back(std::to_string(std::stoi(arg.substr(eq + 1))));
    arg.resize(eq);
    std::ifstream in(arg, std::ios::binary);
    std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (!in.good() && !in.eof()) {
      std::fprintf(stderr, "cannot read %s\n", arg.c_str());
      return 1;
    }
    if (bytes.empty()) {
      std::fprintf(stderr, "%s is empty: the encoder failed\n", arg.c_str());
      return 1;
    }
    out += "const unsigned char clip" + std::to_string(i - 2) + "[] = {";
    for (std::size_t k = 0; k < bytes.size(); ++k) {
      if (k % 24 == 0) out += "\n";
      out += std::to_string(static_cast<unsigned char>(bytes[k])) + ",";
    }
    out += "\n};\n";
  }
  out += "} // namespace\n\nstd::vector<recorded_clip> recorded_clips() {\n  return {\n";
  for (int i = 2; i < argc; ++i) {
    auto name = "clip" + std::to_string(i - 2);
    out += "      {{reinterpret_cast<const char*>(" + name + "), sizeof " + name + "}, " + seconds[i - 2] +
           "},\n";
  }
  out += "  };\n}\n} // namespace vt::demo::media\n";
  std::ofstream o(argv[1], std::ios::binary | std::ios::trunc);
  o << out;
  return o.good() ? 0 : 1;
}
