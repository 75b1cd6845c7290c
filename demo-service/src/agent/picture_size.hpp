#pragma once
// The size of the picture sent for a display and a quality's bounds.

namespace vt::demo::agent {

struct picture_size {
  int width = 0;
  int height = 0;
  friend bool operator==(const picture_size&, const picture_size&) = default;
};

// The source scaled down to fit within max_width x max_height, keeping its
// aspect; never enlarged. A bound of 0 leaves that side free (max_width 0: the
// native size). Both sides are even, as the encoders' 4:2:0 pictures need.
picture_size fitted_picture(int source_width, int source_height, int max_width, int max_height);

// A bit rate (kbit/s) that keeps this picture sharp at this frame rate.
int picture_bitrate_kbps(picture_size size, int fps);

}  // namespace vt::demo::agent
