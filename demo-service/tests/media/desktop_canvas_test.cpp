// The window in front shows the application and title a scene names.
#include "media/desktop_canvas.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace vt::demo::media {
namespace {

desktop_scene titled(std::optional<desktop_app> app, std::string title) {
  desktop_scene s;
  s.seed = 11;
  s.machine_name = "WS-FIN-002";
  s.hour = 10;
  s.minute = 20;
  s.front_app = app;
  s.front_title = std::move(title);
  return s;
}

desktop_canvas drawn(const desktop_scene& s) {
  desktop_canvas cv{1280, 720};
  draw_desktop(cv, s);
  return cv;
}

struct point {
  int x, y;
};

// The top-left pixel where two pictures differ.
std::optional<point> first_difference(const desktop_canvas& a, const desktop_canvas& b) {
  std::optional<point> at;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      auto i = (static_cast<std::size_t>(y) * a.width() + x) * 3;
      if (a.pixels()[i] == b.pixels()[i] && a.pixels()[i + 1] == b.pixels()[i + 1] &&
          a.pixels()[i + 2] == b.pixels()[i + 2])
        continue;
      if (!at || y < at->y || (y == at->y && x < at->x)) at = point{x, y};
    }
  return at;
}

rgb pixel(const desktop_canvas& c, int x, int y) {
  auto i = (static_cast<std::size_t>(y) * c.width() + x) * 3;
  return {c.pixels()[i], c.pixels()[i + 1], c.pixels()[i + 2]};
}

TEST(DesktopCanvas, the_front_window_carries_the_whole_title_the_scene_names) {
  // Longer than a short-string buffer: the text lives on the heap, as window titles do.
  const std::string first = "Aaaaaaaaaaaaaaaaaaaaaaaa - Excel", second = "Bbbbbbbbbbbbbbbbbbbbbbbb - Excel";
  auto a = drawn(titled(desktop_app::excel, first));
  auto b = drawn(titled(desktop_app::excel, second));
  auto at = first_difference(a, b);
  ASSERT_TRUE(at) << "the title is drawn";

  // Over the first picture's title, on the bar's own colour, the second title drawn by hand
  // gives the second picture exactly.
  const int scale = 2, glyph_width = 6 * scale;
  auto bar = pixel(a, at->x - 1, at->y);
  a.fill(at->x, at->y, static_cast<int>(first.size()) * glyph_width, 7 * scale, bar);
  a.text(at->x, at->y, second, {255, 255, 255}, scale);
  EXPECT_FALSE(first_difference(a, b));
}

TEST(DesktopCanvas, without_a_title_the_front_window_keeps_its_applications_own) {
  auto plain = drawn(titled(desktop_app::excel, ""));
  auto named = drawn(titled(desktop_app::excel, "Excel - Q3 Budget.xlsx"));
  EXPECT_FALSE(first_difference(plain, named));
  auto other = drawn(titled(desktop_app::word, ""));
  EXPECT_TRUE(first_difference(plain, other)) << "another application in front looks different";
}
}  // namespace
}  // namespace vt::demo::media
