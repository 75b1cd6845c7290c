/*
 * Builds each streamed frame in layers. draw_still paints the desktop scene and a clock panel into
 * m_still at most once per wall-clock second. frame copies m_still into m_frame only when that
 * second or the pointer position changed, then draws the typed-text window, the cursor and the
 * frame stamp on top. m_still_second and the stored pointer coordinates are the state that decides
 * whether the copy is needed.
 */
#include "agent/live_desktop.hpp"

#include "agent/frame_stamp.hpp"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace vt::demo::agent {
namespace {

constexpr media::rgb panel_edge{70, 70, 80}, panel{250, 250, 252}, ink{30, 32, 40}, title_bar{0, 120, 215},
    white{255, 255, 255};

// One text scale step per 480 pixels of width, never below 1, so a 1920-wide picture gets scale 4.
int text_scale(int width) { return std::max(1, width / 480); }

}  // namespace

// Both canvases are at least 2×2, whatever size the identity asks for.
live_desktop::live_desktop(desktop_identity who)
    : m_who(std::move(who)),
      // Each display of a machine shows its own wallpaper and windows.
      m_seed(media::text_seed(m_who.machine_id + "/" + m_who.display_id + "/" +
                              std::to_string(m_who.display_index))),
      m_started(std::chrono::system_clock::now()),
      m_still(std::max(2, m_who.width), std::max(2, m_who.height)),
      m_frame(std::max(2, m_who.width), std::max(2, m_who.height)) {}

void live_desktop::draw_still(std::chrono::system_clock::time_point now) {
  std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  // The clock and date use the service process's local time zone.
  localtime_r(&t, &local);
  media::desktop_scene scene;
  scene.seed = m_seed;
  scene.machine_name = m_who.machine_name;
  scene.hour = local.tm_hour;
  scene.minute = local.tm_min;
  scene.year = local.tm_year + 1900;
  scene.month = local.tm_mon + 1;
  scene.day = local.tm_mday;
  // progress is the number of whole seconds since this desktop was created.
  scene.progress =
      static_cast<int>(std::chrono::duration_cast<std::chrono::seconds>(now - m_started).count());
  media::draw_desktop(m_still, scene);

  // A large clock with seconds, the display's name and the machine's, below the stamp row.
  const int W = m_still.width();
  const int scale = text_scale(W) * 2;
  // The panel's top sits two stamp blocks down, below the stamp row. At width 1920 a block is 30
  // pixels, so the panel starts at y = 60.
  const int top = stamp_block_side(W) * 2;
  char clock[16];
  std::snprintf(clock, sizeof clock, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
  std::string label = "DISPLAY " + std::to_string(m_who.display_index + 1);
  // The panel is 6×scale wide per character of the longest of the label, the machine name or the 8
  // characters of HH:MM:SS, plus 4×scale of margin. At width 1920 (scale 8) with "DISPLAY 1" as
  // the longest text, that is 6×8×9 + 32 = 464.
  const int box_w =
      6 * scale * static_cast<int>(std::max({label.size(), m_who.machine_name.size(), std::size_t{8}})) +
      4 * scale;
  // The panel holds three text lines of 9×scale each, plus 3×scale of padding.
  const int box_h = 3 * 9 * scale + 3 * scale;
  const int x = W - box_w - 2 * scale;
  m_still.fill(x - 2, top - 2, box_w + 4, box_h + 4, panel_edge);
  m_still.fill(x, top, box_w, box_h, {20, 22, 30});
  m_still.text(x + 2 * scale, top + scale, clock, white, scale);
  m_still.text(x + 2 * scale, top + scale + 9 * scale, label, {255, 210, 80}, scale);
  m_still.text(x + 2 * scale, top + scale + 18 * scale, m_who.machine_name, {180, 220, 255}, scale);
}

void live_desktop::draw_typed_text(const std::string& text) {
  const int W = m_frame.width(), H = m_frame.height();
  const int scale = text_scale(W);
  // The window is about a third of the width in columns, never fewer than 8. At width 1920 (scale
  // 4), 640 / 24 gives 26 columns.
  const int line_h = 9 * scale, columns = std::max(8, (W / 3) / (6 * scale)), rows = 6;
  const int box_w = columns * 6 * scale + 4 * scale, bar = line_h + 2 * scale;
  const int box_h = bar + rows * line_h + 2 * scale;
  // The window sits above the bottom H/22 strip plus a margin. y is clamped to 0 when the window
  // is taller than that space.
  const int x = 2 * scale, y = std::max(0, H - H / 22 - box_h - 4 * scale);

  // The last rows of the text, long lines wrapped.
  std::vector<std::string> lines(1);
  for (char c : text) {
    if (c == '\n') {
      lines.emplace_back();
      continue;
    }
    // A line that has reached columns characters starts a new line, so 30 characters at 26 columns
    // become 26 + 4. A newline always starts a new line.
    if (static_cast<int>(lines.back().size()) == columns) lines.emplace_back();
    lines.back() += c;
  }
  m_frame.fill(x - 1, y - 1, box_w + 2, box_h + 2, panel_edge);
  m_frame.fill(x, y, box_w, box_h, panel);
  m_frame.fill(x, y, box_w, bar, title_bar);
  m_frame.text(x + 2 * scale, y + scale, "NOTEPAD - REMOTE INPUT", white, scale);
  // Only the last six lines are shown; earlier lines scroll away.
  int first = std::max(0, static_cast<int>(lines.size()) - rows);
  for (int i = first; i < static_cast<int>(lines.size()); ++i)
    m_frame.text(x + 2 * scale, y + bar + scale + (i - first) * line_h, lines[i], ink, scale);
}

const media::desktop_canvas& live_desktop::frame(std::chrono::system_clock::time_point now,
                                                 const input_effect& input) {
  long long second = std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count();
  const int W = m_frame.width(), H = m_frame.height();
  // Pointer fractions become pixel positions clamped to the picture, so 1.0 maps to W−1 and
  // negative values map to 0.
  int px = std::clamp(static_cast<int>(input.pointer_x * W), 0, W - 1);
  int py = std::clamp(static_cast<int>(input.pointer_y * H), 0, H - 1);
  // The text panel and the stamp are opaque and drawn every frame; only the pointer
  // leaves marks, so the still picture is copied again only when it or the pointer moved.
  bool fresh = second != m_still_second || px != m_pointer_x || py != m_pointer_y;
  if (second != m_still_second) {
    draw_still(now);
    m_still_second = second;
  }
  if (fresh) m_frame = m_still;
  m_pointer_x = px;
  m_pointer_y = py;
  draw_typed_text(input.typed_text);
  m_frame.cursor(px, py);
  // The stamp is drawn last so that nothing covers the blocks a reader samples.
  draw_frame_stamp(m_frame, stamp_millis(now));
  return m_frame;
}

}  // namespace vt::demo::agent
