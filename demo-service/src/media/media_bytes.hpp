#pragma once
// The bytes of one media file: JPEG encoding of a drawn desktop, and padding that
// players and decoders skip (JPEG comment segments, an MP4 "free" box) so a file
// can be made unique and brought to an exact size without encoding it again.
#include "media/desktop_canvas.hpp"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace vt::demo::media {

// Baseline JPEG of the canvas (4:2:0), quality 1..100.
std::string encode_jpeg(const desktop_canvas& canvas, int quality = 80);

enum class container { jpeg, mp4 };

// The least a padded file can be: the base, plus one segment or box holding the tag.
std::size_t minimum_padded_size(container kind, std::size_t base_size, std::size_t tag_size);

// A file as it is kept: a shared encoded base, a tag that makes it unique and the
// length it is served at. The bytes are made when downloaded, so a 50 MB recording
// costs memory only while it is sent.
struct media_blob {
  std::shared_ptr<const std::string> base;
  container kind = container::jpeg;
  std::string tag;       // written into the padding; empty with size == base size: the base as is
  std::size_t size = 0;  // >= minimum_padded_size unless the base is served as is

  std::string bytes() const;
};

// A blob of exactly `size` bytes (raised to the minimum when smaller).
media_blob make_blob(std::shared_ptr<const std::string> base, container kind, std::string tag,
                     std::size_t size);
// The base unchanged.
media_blob plain_blob(std::shared_ptr<const std::string> base, container kind);
}  // namespace vt::demo::media
