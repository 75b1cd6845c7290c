/*
 * Draws the application icon with cairo into a 64×64 ARGB image and saves it as <dir>/<name>.png.
 * The image goes to a .part file first and is renamed, so the final path only ever receives a
 * finished image.
 */
#include "gtk_platform.hpp"

#include <cairo.h>
#include <glib.h>
#include <glib/gstdio.h>

#include <cmath>
#include <numbers>

namespace varnel::gtk {

// The icon is drawn rather than shipped, so the executable needs no data files:
// a purple rounded square with a white "V".
Result<std::string> write_app_icon(const std::string& dir, const std::string& name) {
  // The folder is created with owner-only permissions when missing, and existing folders are
  // accepted.
  if (g_mkdir_with_parents(dir.c_str(), 0700) != 0) return std::unexpected(Error{g_strerror(errno)});
  constexpr int size = 64;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
  cairo_t* cr = cairo_create(surface);
  const double r = 12, pi = std::numbers::pi;
  cairo_new_sub_path(cr);
  // Arc centres sit at r + 2 = 14 and size − r − 2 = 50, so with radius 12 the square spans 2 to
  // 62 and leaves a two-pixel margin. The quarter arcs go clockwise on screen from the top right.
  cairo_arc(cr, size - r - 2, r + 2, r, -pi / 2, 0);
  cairo_arc(cr, size - r - 2, size - r - 2, r, 0, pi / 2);
  cairo_arc(cr, r + 2, size - r - 2, r, pi / 2, pi);
  cairo_arc(cr, r + 2, r + 2, r, pi, 3 * pi / 2);
  cairo_close_path(cr);
  cairo_set_source_rgb(cr, 0x6b / 255.0, 0x63 / 255.0, 0xe6 / 255.0);
  cairo_fill(cr);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_set_line_width(cr, 8);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  // The V runs from (17,18) down to (32,47) and back up to (47,18). Round caps and joins soften
  // its 8-pixel ends and point.
  cairo_move_to(cr, 17, 18);
  cairo_line_to(cr, 32, 47);
  cairo_line_to(cr, 47, 18);
  cairo_stroke(cr);
  cairo_destroy(cr);
  const std::string path = dir + "/" + name + ".png";
  const std::string temp = path + ".part";
  cairo_status_t status = cairo_surface_write_to_png(surface, temp.c_str());
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS) return std::unexpected(Error{cairo_status_to_string(status)});
  if (g_rename(temp.c_str(), path.c_str()) != 0) return std::unexpected(Error{g_strerror(errno)});
  return path;
}

}  // namespace varnel::gtk
