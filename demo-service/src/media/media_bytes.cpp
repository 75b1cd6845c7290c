#include "media/media_bytes.hpp"

#include <jpeglib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace vt::demo::media {
namespace {
constexpr std::size_t com_overhead = 4;         // FF FE and a two-byte length
constexpr std::size_t com_max_payload = 65533;  // the length field counts itself
constexpr std::size_t box_header = 8;           // 32-bit size and "free"

// Where comment segments go: after the JFIF APP0 segment when there is one, so
// readers that insist on APP0 right after SOI still find it there.
std::size_t insertion_point(const std::string& jpeg) {
  if (jpeg.size() < 4 || static_cast<unsigned char>(jpeg[0]) != 0xFF ||
      static_cast<unsigned char>(jpeg[1]) != 0xD8)
    throw std::invalid_argument("not a JPEG file");
  if (static_cast<unsigned char>(jpeg[2]) == 0xFF && static_cast<unsigned char>(jpeg[3]) == 0xE0 &&
      jpeg.size() >= 6) {
    std::size_t len = (static_cast<unsigned char>(jpeg[4]) << 8) | static_cast<unsigned char>(jpeg[5]);
    if (4 + len <= jpeg.size()) return 4 + len;
  }
  return 2;
}

void append_com(std::string& out, std::string_view payload) {
  std::size_t len = payload.size() + 2;
  out.push_back(static_cast<char>(0xFF));
  out.push_back(static_cast<char>(0xFE));
  out.push_back(static_cast<char>(len >> 8));
  out.push_back(static_cast<char>(len & 0xFF));
  out.append(payload);
}

// Comment segments adding exactly `extra` bytes (>= overhead + tag), the tag in the first.
void append_comments(std::string& out, std::string_view tag, std::size_t extra) {
  bool first = true;
  while (extra > 0) {
    std::size_t seg = std::min(extra, com_overhead + com_max_payload);
    // Never leave a remainder too small to hold a segment of its own.
    if (extra - seg > 0 && extra - seg < com_overhead) seg -= com_overhead;
    std::size_t payload = seg - com_overhead;
    std::string body;
    body.reserve(payload);
    if (first) body.append(tag.substr(0, payload));
    body.resize(payload, ' ');
    append_com(out, body);
    extra -= seg;
    first = false;
  }
}
}  // namespace

std::string encode_jpeg(const desktop_canvas& canvas, int quality) {
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr jerr{};
  cinfo.err = jpeg_std_error(&jerr);
  // The library's default error exit ends the process; a canvas is always valid, so
  // an error here is a programming fault and aborting is the honest answer.
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = static_cast<JDIMENSION>(canvas.width());
  cinfo.image_height = static_cast<JDIMENSION>(canvas.height());
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, std::clamp(quality, 1, 100), TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  const auto& px = canvas.pixels();
  const auto stride = static_cast<std::size_t>(canvas.width()) * 3;
  while (cinfo.next_scanline < cinfo.image_height) {
    auto* row = const_cast<JSAMPLE*>(px.data() + cinfo.next_scanline * stride);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::string out(reinterpret_cast<const char*>(buffer), size);
  std::free(buffer);
  return out;
}

std::size_t minimum_padded_size(container kind, std::size_t base_size, std::size_t tag_size) {
  if (kind == container::jpeg) return base_size + com_overhead + std::min(tag_size, com_max_payload);
  return base_size + box_header + tag_size;
}

std::string media_blob::bytes() const {
  if (tag.empty() && size == base->size()) return *base;
  std::string out;
  out.reserve(size);
  std::size_t extra = size - base->size();
  if (kind == container::jpeg) {
    auto at = insertion_point(*base);
    out.append(*base, 0, at);
    append_comments(out, tag, extra);
    out.append(*base, at);
  } else {
    // A top-level "free" box after the movie: players skip it.
    out.append(*base);
    out.push_back(static_cast<char>((extra >> 24) & 0xFF));
    out.push_back(static_cast<char>((extra >> 16) & 0xFF));
    out.push_back(static_cast<char>((extra >> 8) & 0xFF));
    out.push_back(static_cast<char>(extra & 0xFF));
    out.append("free");
    out.append(tag);
    out.resize(size, '\0');
  }
  return out;
}

media_blob make_blob(std::shared_ptr<const std::string> base, container kind, std::string tag,
                     std::size_t size) {
  if (kind == container::mp4 && size >= (std::size_t{1} << 32))
    throw std::invalid_argument("a padded recording must stay under 4 GiB");
  if (kind == container::jpeg && tag.size() > com_max_payload) tag.resize(com_max_payload);
  auto least = minimum_padded_size(kind, base->size(), tag.size());
  media_blob b{std::move(base), kind, std::move(tag), std::max(size, least)};
  return b;
}

media_blob plain_blob(std::shared_ptr<const std::string> base, container kind) {
  auto size = base->size();
  return media_blob{std::move(base), kind, {}, size};
}
}  // namespace vt::demo::media
