#pragma once
// Small readers the media tests share: a JPEG decoder and an MP4 box walker.
#include <jpeglib.h>

#include <csetjmp>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vt::demo::media::testing {

struct decoded_jpeg {
  int width = 0, height = 0, components = 0;
  int warnings = 0;
  std::vector<std::uint8_t> pixels;
};

// Decodes with libjpeg; nullopt on any error (the default handler would exit).
inline std::optional<decoded_jpeg> decode_jpeg(std::string_view bytes) {
  struct failing_mgr {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
  };
  jpeg_decompress_struct cinfo{};
  failing_mgr err{};
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = [](j_common_ptr c) { std::longjmp(reinterpret_cast<failing_mgr*>(c->err)->jump, 1); };
  err.pub.output_message = [](j_common_ptr) {};
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    return std::nullopt;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.data()),
               static_cast<unsigned long>(bytes.size()));
  if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK) {
    jpeg_destroy_decompress(&cinfo);
    return std::nullopt;
  }
  jpeg_start_decompress(&cinfo);
  decoded_jpeg out;
  out.width = static_cast<int>(cinfo.output_width);
  out.height = static_cast<int>(cinfo.output_height);
  out.components = cinfo.output_components;
  out.pixels.resize(static_cast<std::size_t>(out.width) * out.height * out.components);
  while (cinfo.output_scanline < cinfo.output_height) {
    auto* row =
        out.pixels.data() + static_cast<std::size_t>(cinfo.output_scanline) * out.width * out.components;
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  out.warnings = static_cast<int>(err.pub.num_warnings);
  jpeg_destroy_decompress(&cinfo);
  return out;
}

struct box {
  std::string type;
  std::size_t offset = 0, size = 0;  // size includes the header
};

// The boxes at one level of an MP4 (or inside a container box's payload).
// nullopt when a size runs past the end or below the header.
inline std::optional<std::vector<box>> boxes(std::string_view data, std::size_t from = 0,
                                             std::size_t to = std::string_view::npos) {
  if (to == std::string_view::npos) to = data.size();
  std::vector<box> out;
  std::size_t at = from;
  while (at < to) {
    if (to - at < 8) return std::nullopt;
    auto b = [&](std::size_t i) {
      return static_cast<std::uint64_t>(static_cast<unsigned char>(data[at + i]));
    };
    std::uint64_t size = (b(0) << 24) | (b(1) << 16) | (b(2) << 8) | b(3);
    if (size < 8 || size > to - at) return std::nullopt;
    out.push_back({std::string{data.substr(at + 4, 4)}, at, static_cast<std::size_t>(size)});
    at += size;
  }
  return out;
}

inline std::optional<box> child(std::string_view data, const box& parent, std::string_view type,
                                std::size_t skip = 0) {
  auto kids = boxes(data, parent.offset + 8 + skip, parent.offset + parent.size);
  if (!kids) return std::nullopt;
  for (const auto& k : *kids)
    if (k.type == type) return k;
  return std::nullopt;
}
}  // namespace vt::demo::media::testing
