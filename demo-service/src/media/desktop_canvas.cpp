/*
 * Draws a synthetic desktop into an RGB byte buffer using a small bitmap font, clipped rectangle
 * fills and color mixing. draw_desktop uses two seeded_random generators. layout is seeded by the
 * scene's seed alone and picks the wallpaper, bands, windows and cursor base. moment is seeded
 * also by the clock and date and picks the window contents. Each value comes from the next draw in
 * a fixed order, so adding, removing or reordering a draw from layout changes every later choice
 * for every machine. Painting goes back to front: wallpaper, bands, windows, taskbar, then the
 * cursor.
 */
#include "media/desktop_canvas.hpp"

#include "state/seeded_random.hpp"

#include <algorithm>
#include <array>
#include <cstdio>

namespace vt::demo::media {
namespace {

struct glyph {
  char ch;
  std::array<std::uint8_t, 7> rows;  // five bits a row, bit 4 on the left
};

// A classic 5x7 face: enough for titles, clocks and machine names.
constexpr glyph font[] = {
    {' ', {0, 0, 0, 0, 0, 0, 0}},
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}},
    {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}},
    {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}},
    {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}},
    {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}},
    {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {':', {0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x0C, 0x00}},
    {'-', {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00}},
    {'.', {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C}},
    {'/', {0x01, 0x01, 0x02, 0x04, 0x08, 0x10, 0x10}},
    {'_', {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x1F}},
    {'(', {0x02, 0x04, 0x08, 0x08, 0x08, 0x04, 0x02}},
    {')', {0x08, 0x04, 0x02, 0x02, 0x02, 0x04, 0x08}},
    {'?', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x00, 0x04}},
    {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'B', {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}},
    {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}},
    {'D', {0x1C, 0x12, 0x11, 0x11, 0x11, 0x12, 0x1C}},
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}},
    {'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}},
    {'G', {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}},
    {'H', {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'J', {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C}},
    {'K', {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}},
    {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}},
    {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}},
    {'N', {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11}},
    {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
    {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}},
    {'Q', {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D}},
    {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
    {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}},
    {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
    {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
    {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}},
    {'W', {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A}},
    {'X', {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11}},
    {'Y', {0x11, 0x11, 0x11, 0x0A, 0x04, 0x04, 0x04}},
    {'Z', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F}},
};

// Lower case is folded to upper case, and the search runs linearly over the table.
const glyph& glyph_for(char c) {
  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  for (const auto& g : font)
    if (g.ch == c) return g;
  // The fallback is taken by position, so inserting entries before the '?' glyph changes what
  // unknown characters draw.
  return font[18];  // '?'
}

// Blends each channel by t out of of: t = 0 gives a and t = of gives b. For example, mix(a, white,
// 1, 8) turns a channel of 16 into (16 * 7 + 255) / 8 = 45; of must not be zero.
rgb mix(rgb a, rgb b, int t, int of) {
  auto m = [&](std::uint8_t x, std::uint8_t y) {
    return static_cast<std::uint8_t>((x * (of - t) + y * t) / of);
  };
  return {m(a.r, b.r), m(a.g, b.g), m(a.b, b.b)};
}

// Wallpaper pairs a real desktop might use: deep blue, teal, dusk, forest, slate.
constexpr std::array<std::pair<rgb, rgb>, 6> wallpapers{{
    {{16, 42, 96}, {58, 120, 196}},
    {{10, 70, 80}, {70, 170, 160}},
    {{60, 30, 90}, {220, 120, 90}},
    {{22, 60, 34}, {120, 170, 90}},
    {{40, 44, 56}, {120, 130, 150}},
    {{90, 20, 40}, {230, 160, 120}},
}};

struct app_kind {
  const char* title;
  rgb accent;
  bool grid;  // a spreadsheet
};
constexpr std::array<app_kind, 7> apps{{
    {"Outlook - Inbox", {0, 114, 198}, false},
    {"Excel - Q3 Budget.xlsx", {33, 115, 70}, true},
    {"Word - Report.docx", {43, 87, 154}, false},
    {"Visual Studio Code", {36, 41, 46}, false},
    {"Chrome - Intranet", {66, 133, 244}, false},
    {"Teams - Chat", {98, 100, 167}, false},
    {"Salesforce - Accounts", {0, 161, 224}, true},
}};
// Keeps desktop_app and apps the same length, since front_app indexes apps directly.
static_assert(static_cast<std::size_t>(desktop_app::salesforce) + 1 == apps.size(),
              "one kind per application");
}  // namespace

desktop_canvas::desktop_canvas(int width, int height)
    : m_width(width), m_height(height), m_pixels(static_cast<std::size_t>(width) * height * 3, 0) {}

// The rectangle is clipped to the canvas, so parts off any edge draw nothing, and so does a zero
// or negative width or height.
void desktop_canvas::fill(int x, int y, int w, int h, rgb c) {
  int x0 = std::max(0, x), y0 = std::max(0, y);
  int x1 = std::min(m_width, x + w), y1 = std::min(m_height, y + h);
  for (int yy = y0; yy < y1; ++yy) {
    auto* p = &m_pixels[(static_cast<std::size_t>(yy) * m_width + x0) * 3];
    for (int xx = x0; xx < x1; ++xx) {
      *p++ = c.r;
      *p++ = c.g;
      *p++ = c.b;
    }
  }
}

void desktop_canvas::vertical_gradient(rgb top, rgb bottom) {
  // Row y gets t = y out of height - 1, so the first row is top and the last is bottom; the max
  // keeps a one-row canvas from dividing by zero.
  for (int y = 0; y < m_height; ++y) fill(0, y, m_width, 1, mix(top, bottom, y, std::max(1, m_height - 1)));
}

void desktop_canvas::text(int x, int y, std::string_view s, rgb c, int scale) {
  for (char ch : s) {
    const auto& g = glyph_for(ch);
    for (int row = 0; row < 7; ++row)
      for (int col = 0; col < 5; ++col)
        if (g.rows[row] & (0x10 >> col)) fill(x + col * scale, y + row * scale, scale, scale, c);
    // The advance covers five glyph columns plus one blank column of spacing.
    x += 6 * scale;
  }
}

void desktop_canvas::cursor(int x, int y) {
  // An arrow: a black outline around a white body, 12 rows tall.
  for (int row = 0; row < 12; ++row) {
    // Rows 0 to 8 grow from 1 to 9 pixels wide, then rows 9 to 11 narrow to 7, 5 and 3, forming
    // the arrow's tail.
    int len = row < 9 ? row + 1 : 9 - (row - 8) * 2;
    fill(x, y + row, len + 1, 1, {0, 0, 0});
    // White covers all but the span's first and last pixel, leaving a one-pixel black edge; the
    // first row has no white at all.
    if (len > 1) fill(x + 1, y + row, len - 1, 1, {255, 255, 255});
  }
}

// Each byte is mixed in by xor then multiply, so equal texts always give equal seeds.
std::uint64_t text_seed(std::string_view s) {
  std::uint64_t h = 1469598103934665603ull;
  for (unsigned char c : s) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

void draw_desktop(desktop_canvas& cv, const desktop_scene& scene) {
  seeded_random layout{scene.seed};
  const int W = cv.width(), H = cv.height();
  // The taskbar is at least 24 pixels tall, and taller on large canvases.
  const int taskbar = std::max(24, H / 22);
  const auto& wp = wallpapers[layout.below(wallpapers.size())];
  cv.vertical_gradient(wp.first, wp.second);
  // Soft diagonal bands so the wallpaper is not a flat gradient.
  for (int band = 0; band < 3; ++band) {
    // Each band is a diagonal of 2-pixel-tall strokes that step right one pixel every two rows.
    // Taking the position modulo W + 200 and subtracting 100 lets a band wrap, and start or end up
    // to 100 pixels beyond either edge.
    int offset = layout.range(0, W);
    rgb c = mix(wp.first, {255, 255, 255}, 1, 8);
    for (int y = 0; y < H - taskbar; y += 2) cv.fill((offset + y / 2) % (W + 200) - 100, y, W / 12, 2, c);
  }

  // Windows: positions from the machine, contents from the time, so each picture differs.
  seeded_random moment{scene.seed ^ (static_cast<std::uint64_t>(scene.hour * 60 + scene.minute) << 20) ^
                       static_cast<std::uint64_t>(scene.day * 31 + scene.month)};
  // The window count comes from layout, like the sizes and positions below, so it stays fixed for
  // a machine. moment, seeded above with the clock and date as well, only varies what the windows
  // contain.
  int windows = static_cast<int>(layout.range(1, 3));
  for (int i = 0; i < windows; ++i) {
    // Drawn whether or not it is overridden, so the layout's draws stay in step.
    auto picked = (layout.below(apps.size()) + static_cast<std::uint64_t>(scene.hour)) % apps.size();
    // The hour rotates which application a window shows. Only the last window, drawn over the
    // others, takes front_app and front_title.
    const bool front = i == windows - 1;
    const auto& app = apps[front && scene.front_app ? static_cast<std::size_t>(*scene.front_app) : picked];
    // Both sides as views: a std::string on one side would make the result a temporary copy.
    const std::string_view title = front && !scene.front_title.empty() ? std::string_view{scene.front_title}
                                                                       : std::string_view{app.title};
    // Sizes are percentages of the width and of the height above the taskbar, and the positions
    // keep each window inside that area.
    int ww = W * layout.range(45, 70) / 100, wh = (H - taskbar) * layout.range(50, 80) / 100;
    int wx = layout.range(0, W - ww), wy = layout.range(0, H - taskbar - wh);
    int bar = std::max(18, H / 30);
    // A 1-pixel gray border is drawn first, then the white body over it.
    cv.fill(wx - 1, wy - 1, ww + 2, wh + 2, {70, 70, 80});
    cv.fill(wx, wy, ww, wh, {250, 250, 252});
    cv.fill(wx, wy, ww, bar, app.accent);
    // Title text scales with the bar height, never below 1, and the y offset centers the 7-row
    // glyphs in the bar.
    int scale = std::max(1, bar / 12);
    cv.text(wx + 8, wy + (bar - 7 * scale) / 2, title, {255, 255, 255}, scale);
    cv.fill(wx + ww - bar, wy, bar, bar, {196, 43, 28});  // close box
    int top = wy + bar + 8;
    if (app.grid) {
      // Spreadsheet windows get 16-pixel rows and 80-pixel columns, with some cells filled at
      // widths chosen by moment.
      for (int y = top; y < wy + wh; y += 16) cv.fill(wx, y, ww, 1, {210, 214, 220});
      for (int x = wx + 40; x < wx + ww; x += 80) cv.fill(x, top, 1, wy + wh - top, {210, 214, 220});
      for (int y = top + 4; y + 8 < wy + wh; y += 16)
        for (int x = wx + 46; x + 60 < wx + ww; x += 80)
          if (moment.chance(70)) cv.fill(x, y, static_cast<int>(moment.range(12, 60)), 7, {60, 60, 70});
    } else {
      // Lines of "text"; the last few grow with progress, as if someone were typing.
      int lines = (wh - bar - 16) / 14;
      for (int l = 0; l < lines; ++l) {
        // The length is drawn from moment before any capping, so every frame at one time draws the
        // same sequence and only the line being typed differs.
        int len = static_cast<int>(moment.range(ww / 5, ww - 24));
        // The typed line moves up one line every 40 progress steps, wrapping over all lines.
        // Within it, the length grows from 8 pixels by (ww - 24) / 40 per step. For example,
        // progress 0 to 39 types the last line and 40 to 79 the one above.
        if (front && l == lines - 1 - (scene.progress / 40) % std::max(1, lines))
          len = std::min(len, 8 + (scene.progress % 40) * (ww - 24) / 40);
        // Every fifth line, starting with the first, takes the application's accent color.
        cv.fill(wx + 12, top + l * 14, len, 6, l % 5 == 0 ? app.accent : rgb{90, 92, 100});
      }
    }
  }

  // Taskbar: start button, pinned apps, machine name, clock and date.
  cv.fill(0, H - taskbar, W, taskbar, {28, 30, 38});
  // The start button is a square inset 4 pixels from the taskbar's edges.
  cv.fill(8, H - taskbar + 4, taskbar - 8, taskbar - 8, {0, 120, 215});
  for (int i = 0; i < 6; ++i)
    cv.fill(taskbar + 12 + i * (taskbar + 4), H - taskbar + 5, taskbar - 10, taskbar - 10, apps[i].accent);
  int scale = std::max(1, taskbar / 14);
  cv.text(taskbar + 12 + 6 * (taskbar + 4) + 16, H - taskbar + (taskbar - 7 * scale) / 2, scene.machine_name,
          {200, 204, 214}, scale);
  char clock[32];
  std::snprintf(clock, sizeof clock, "%02d:%02d  %02d.%02d.%04d", scene.hour, scene.minute, scene.day,
                scene.month, scene.year);
  // Right-aligned by reserving 18 glyph cells of 6 * scale pixels plus an 8-pixel margin.
  cv.text(W - 6 * scale * 18 - 8, H - taskbar + (taskbar - 7 * scale) / 2, clock, {255, 255, 255}, scale);

  // The cursor base comes from the last layout draws and moves 7 pixels right and 3 down per
  // progress step. The modulo wraps it so the 12-pixel arrow stays clear of the right edge and the
  // taskbar.
  int cx = static_cast<int>((layout.below(static_cast<std::uint64_t>(W)) + scene.progress * 7) % (W - 12));
  int cy = static_cast<int>((layout.below(static_cast<std::uint64_t>(H)) + scene.progress * 3) %
                            (H - taskbar - 12));
  cv.cursor(cx, cy);
}
}  // namespace vt::demo::media
