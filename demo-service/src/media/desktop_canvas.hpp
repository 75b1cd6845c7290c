#pragma once
// A synthetic Windows-like desktop drawn into an RGB buffer: wallpaper, windows
// with title bars and text-like lines, a taskbar with a clock and a cursor. The
// screenshots and the frames of the recordings are drawn with it, so every image
// is made here and differs by employee, machine and time.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vt::demo::media {

struct rgb {
  std::uint8_t r = 0, g = 0, b = 0;
};

class desktop_canvas {
public:
  desktop_canvas(int width, int height);

  int width() const { return m_width; }
  int height() const { return m_height; }
  const std::vector<std::uint8_t>& pixels() const { return m_pixels; }  // RGB, row-major

  void fill(int x, int y, int w, int h, rgb c);
  void vertical_gradient(rgb top, rgb bottom);
  // Upper-case 5x7 glyphs (lower case is drawn upper case; other characters as '?').
  void text(int x, int y, std::string_view s, rgb c, int scale = 2);
  void cursor(int x, int y);

private:
  int m_width, m_height;
  std::vector<std::uint8_t> m_pixels;
};

// The applications a desktop's windows and taskbar show.
enum class desktop_app { outlook, excel, word, code, chrome, teams, salesforce };

// What one picture of a desktop shows.
struct desktop_scene {
  std::uint64_t seed = 0;    // employee/machine: picks wallpaper and window layout
  std::string machine_name;  // shown in the taskbar
  int hour = 9, minute = 0;  // the taskbar clock
  int year = 2025, month = 1, day = 1;
  int progress = 0;  // frame or time within the layout: text grows, cursor moves
  // The window in front, when the picture must show what an activity record names;
  // otherwise the layout and the hour pick it. An empty title keeps the application's own.
  std::optional<desktop_app> front_app;
  std::string front_title;
};

void draw_desktop(desktop_canvas& canvas, const desktop_scene& scene);

// A seed from any text (FNV-1a), for scenes keyed by names.
std::uint64_t text_seed(std::string_view s);
}  // namespace vt::demo::media
