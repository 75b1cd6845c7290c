#pragma once
// The time stamp carried by every frame the agent sends, so that a viewer can
// measure the delay from drawing to display using the picture alone.
//
// Format: the lower 32 bits of the wall-clock time (std::chrono::system_clock,
// milliseconds since the Unix epoch) at the moment the frame is drawn, as 32
// square blocks in one row starting at the picture's top-left corner (x = 0,
// y = 0). Each block is a 64th of the picture's width wide and high, whatever
// size the picture is drawn at; the most significant bit comes
// first; white (255,255,255) is 1 and black (0,0,0) is 0. A reader samples each
// block's centre in the received picture (block i's centre lies at
// (i + 0.5) / 64 of the picture's width and 0.5 / 64 of its width down) and reads
// luminance above 128 as 1.
#include "media/desktop_canvas.hpp"

#include <chrono>
#include <cstdint>

namespace vt::demo::agent {

inline constexpr int stamp_bits = 32;

std::uint32_t stamp_millis(std::chrono::system_clock::time_point t);
// The side of one block for a picture drawn this wide.
int stamp_block_side(int width);
void draw_frame_stamp(media::desktop_canvas& canvas, std::uint32_t millis);
// Reads the stamp of a packed RGB picture of any size (rows `stride` bytes apart).
std::uint32_t read_frame_stamp(const std::uint8_t* rgb, int width, int height, int stride);
// How far `stamp` lies before `now`, in milliseconds, allowing for the 32-bit wrap.
std::int64_t stamp_age_ms(std::uint32_t stamp, std::chrono::system_clock::time_point now);

}  // namespace vt::demo::agent
