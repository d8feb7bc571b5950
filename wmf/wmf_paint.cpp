#include "wmf/wmf_paint.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "app/cairo_handles.h"
#include "wmf/wmf_image.h"

void wmf_set_source_color(cairo_t* target, const WmfColor& c) {
  // Components reach cairo divided by 256, as the rest of this player expects.
  cairo_set_source_rgb(target, c.red / 256.0, c.green / 256.0, c.blue / 256.0);
}

namespace {

void apply_join_and_cap(cairo_t* target, const WmfPen& pen) {
  switch (pen.join) {
    case 0: cairo_set_line_join(target, CAIRO_LINE_JOIN_ROUND); break;
    case 0x1000: cairo_set_line_join(target, CAIRO_LINE_JOIN_BEVEL); break;
    default: cairo_set_line_join(target, CAIRO_LINE_JOIN_MITER); break;
  }
  switch (pen.cap) {
    case 0: cairo_set_line_cap(target, CAIRO_LINE_CAP_ROUND); break;
    case 0x100: cairo_set_line_cap(target, CAIRO_LINE_CAP_SQUARE); break;
    case 0x200: cairo_set_line_cap(target, CAIRO_LINE_CAP_BUTT); break;
    default: break;  // keep what an escape set
  }
}

// Dash lengths are in device pixels for a one-pixel pen and grow with the
// width. Returns the number of lengths, 0 for a solid line.
int dash_lengths(std::int32_t dash, double width, double (&out)[6]) {
  static const double kPatterns[4][6] = {{4, 4}, {1, 4}, {4, 4, 1, 4}, {4, 4, 1, 4, 1, 4}};
  static const int kCounts[4] = {2, 2, 4, 6};
  if (dash < 1 || dash > 4) return 0;
  for (int i = 0; i < kCounts[dash - 1]; ++i) out[i] = kPatterns[dash - 1][i] * width;
  return kCounts[dash - 1];
}

struct Point {
  double x, y;
};

// A run of the path stroked on its own, with the dash phase at its start.
struct Piece {
  double phase = 0;
  std::vector<Point> points;
  bool closed = false;
};

// The part [t0, t1] of the segment from p to q inside the box; false when
// none is.
bool clip_segment(Point p, Point q, double x1, double y1, double x2, double y2, double& t0,
                  double& t1) {
  t0 = 0;
  t1 = 1;
  double dx = q.x - p.x, dy = q.y - p.y;
  const double tests[4][2] = {{-dx, p.x - x1}, {dx, x2 - p.x}, {-dy, p.y - y1}, {dy, y2 - p.y}};
  for (const auto& [d, room] : tests) {
    if (d == 0) {
      if (room < 0) return false;
      continue;
    }
    double t = room / d;
    if (d < 0) {
      t0 = std::max(t0, t);
    } else {
      t1 = std::min(t1, t);
    }
  }
  return t0 <= t1;
}

// Cuts the current path (in the stroke's frame) into pieces that touch the
// box: segments wholly outside it are left out, and those longer than
// `longest` keep only their part inside it (shorter ones stay whole, with
// their joins). Every piece starts with the dash phase that the whole path
// has at that point, so the dashes on the page fall where they would.
std::vector<Piece> visible_pieces(cairo_t* target, double x1, double y1, double x2, double y2,
                                  double longest) {
  std::vector<Piece> pieces;
  CairoPathPtr path(cairo_copy_path_flat(target));
  if (path->status != CAIRO_STATUS_SUCCESS) return pieces;
  Piece piece;
  bool open = false;
  Point start{0, 0}, at{0, 0};
  double length = 0;  // along the sub-path so far
  auto finish = [&] {
    if (open && piece.points.size() > 1) pieces.push_back(std::move(piece));
    piece = Piece{};
    open = false;
  };
  auto begin = [&](Point p, double phase) {
    finish();
    piece.phase = phase;
    piece.points.push_back(p);
    open = true;
  };
  auto segment = [&](Point q, bool closing) {
    double dx = q.x - at.x, dy = q.y - at.y;
    double seg = std::hypot(dx, dy);
    double t0 = 0, t1 = 1;
    if (!clip_segment(at, q, x1, y1, x2, y2, t0, t1)) {
      // Nothing of it can be seen, however short it is: a curve far beyond
      // the page flattens into many short segments.
      finish();
    } else if (seg <= longest) {
      if (!open) begin(at, length);
      if (closing && piece.points.size() > 1 && piece.phase == 0 && piece.points.front().x == q.x &&
          piece.points.front().y == q.y) {
        piece.closed = true;
      } else {
        piece.points.push_back(q);
      }
    } else {
      if (t0 > 0 || !open) begin({at.x + t0 * dx, at.y + t0 * dy}, length + t0 * seg);
      piece.points.push_back({at.x + t1 * dx, at.y + t1 * dy});
      if (t1 < 1) finish();
    }
    length += seg;
    at = q;
  };
  for (int i = 0; i < path->num_data; i += path->data[i].header.length) {
    const cairo_path_data_t* d = &path->data[i];
    switch (d->header.type) {
      case CAIRO_PATH_MOVE_TO:
        finish();
        start = at = {d[1].point.x, d[1].point.y};
        length = 0;
        break;
      case CAIRO_PATH_LINE_TO: segment({d[1].point.x, d[1].point.y}, false); break;
      case CAIRO_PATH_CLOSE_PATH:
        segment(start, true);
        finish();
        length = 0;
        break;
      default: break;  // a flat path has no curves
    }
  }
  finish();
  return pieces;
}

// Whether the path reaches far beyond the box: then dashing all of it would
// cost far more than what can be seen.
bool far_beyond(cairo_t* target, double x1, double y1, double x2, double y2) {
  double px1, py1, px2, py2;
  cairo_path_extents(target, &px1, &py1, &px2, &py2);
  double w = x2 - x1, h = y2 - y1;
  return px1 < x1 - w || py1 < y1 - h || px2 > x2 + w || py2 > y2 + h;
}

}  // namespace

void wmf_stroke_with_pen(cairo_t* target, const WmfPlayer& player) {
  const WmfPen& pen = player.dc.pen;
  if (pen.visible == 0) return;
  // The width is logical, scaled like x; below one device pixel (and for a
  // width of 0) the line is one device pixel wide. The pen is round in device
  // space whatever the stretch of the drawing.
  double width = pen.width * std::fabs(player.scale_x * player.device_scale_x);
  if (!(width >= 1)) width = 1;
  CairoSaveGuard guard(target);
  cairo_set_matrix(target, &player.device_matrix);
  apply_join_and_cap(target, pen);
  cairo_set_line_width(target, width);
  bool on_centres =
      width == 1 && cairo_surface_get_type(cairo_get_target(target)) == CAIRO_SURFACE_TYPE_IMAGE;
  auto stroke = [&] {
    if (on_centres) {
      wmf_stroke_on_pixel_centres(target);
    } else {
      cairo_stroke_preserve(target);
    }
  };
  double dashes[6];
  int dash_count = dash_lengths(pen.dash, width, dashes);
  // In opaque mode the gaps of a dashed line show the background colour:
  // the whole line in that colour first, the dashes over it.
  if (dash_count > 0 && player.dc.bk_mode == kWmfBkOpaque) {
    wmf_set_source_color(target, player.dc.bk_color);
    stroke();
  }
  wmf_set_source_color(target, pen.color);
  if (dash_count == 0) {
    stroke();
    return;
  }
  // The visible box, grown by what a line's width, caps and joins add.
  double x1, y1, x2, y2;
  cairo_clip_extents(target, &x1, &y1, &x2, &y2);
  double grow = width * std::max(1.0, cairo_get_miter_limit(target)) + 2;
  x1 -= grow;
  y1 -= grow;
  x2 += grow;
  y2 += grow;
  if (!far_beyond(target, x1, y1, x2, y2)) {
    cairo_set_dash(target, dashes, dash_count, 0);
    stroke();
    return;
  }
  double period = 0;
  for (int i = 0; i < dash_count; ++i) period += dashes[i];
  CairoPathPtr kept(cairo_copy_path(target));
  std::vector<Piece> pieces = visible_pieces(target, x1, y1, x2, y2, std::hypot(x2 - x1, y2 - y1));
  for (const Piece& piece : pieces) {
    cairo_new_path(target);
    cairo_move_to(target, piece.points[0].x, piece.points[0].y);
    for (std::size_t i = 1; i < piece.points.size(); ++i) {
      cairo_line_to(target, piece.points[i].x, piece.points[i].y);
    }
    if (piece.closed) cairo_close_path(target);
    cairo_set_dash(target, dashes, dash_count, std::fmod(piece.phase, period));
    stroke();
  }
  cairo_new_path(target);
  if (kept->status == CAIRO_STATUS_SUCCESS) cairo_append_path(target, kept.get());
}

void wmf_stroke_on_pixel_centres(cairo_t* target) {
  // A one-pixel line between two pixel rows paints both half grey; moved to
  // the nearest pixel centres it paints one row in the pen's colour.
  CairoPathPtr path(cairo_copy_path(target));
  if (path->status != CAIRO_STATUS_SUCCESS) {
    cairo_stroke_preserve(target);
    return;
  }
  cairo_new_path(target);
  for (int i = 0; i < path->num_data; i += path->data[i].header.length) {
    const cairo_path_data_t* d = &path->data[i];
    auto snap = [](double v) { return std::floor(v) + 0.5; };
    switch (d->header.type) {
      case CAIRO_PATH_MOVE_TO: cairo_move_to(target, snap(d[1].point.x), snap(d[1].point.y)); break;
      case CAIRO_PATH_LINE_TO: cairo_line_to(target, snap(d[1].point.x), snap(d[1].point.y)); break;
      case CAIRO_PATH_CURVE_TO:
        cairo_curve_to(target, d[1].point.x, d[1].point.y, d[2].point.x, d[2].point.y, d[3].point.x,
                       d[3].point.y);
        break;
      case CAIRO_PATH_CLOSE_PATH: cairo_close_path(target); break;
    }
  }
  cairo_stroke(target);
  cairo_append_path(target, path.get());  // the caller's path, as it was
}

namespace {

// 0xAARRGGBB of an opaque colour.
std::uint32_t opaque_word(const WmfColor& c) {
  return 0xFF000000u | (std::min<std::uint32_t>(c.red, 255) << 16) |
         (std::min<std::uint32_t>(c.green, 255) << 8) | std::min<std::uint32_t>(c.blue, 255);
}

// An 8 x 8 device-pixel tile of a hatch style, in `ink` on transparency.
CairoSurfacePtr hatch_tile(std::int32_t hatch, std::uint32_t ink) {
  std::uint32_t pixels[64];
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      bool on = false;
      switch (hatch) {
        case 0: on = y == 4; break;                 // horizontal
        case 1: on = x == 4; break;                 // vertical
        case 2: on = x == y; break;                 // forward diagonal, "\"
        case 3: on = x == 7 - y; break;             // backward diagonal, "/"
        case 4: on = x == 4 || y == 4; break;       // cross
        default: on = x == y || x == 7 - y; break;  // diagonal cross
      }
      pixels[8 * y + x] = on ? ink : 0;
    }
  }
  return wmf_image_surface(pixels, 8, 8);
}

// Hatch tiles are kept per style and colour, for so many colours at most.
constexpr std::size_t kMaxHatchTiles = 256;

cairo_surface_t* cached_hatch_tile(const WmfPlayer& player, std::int32_t hatch,
                                   const WmfColor& color) {
  auto& tiles = wmf_playback_cache(player).hatch_tiles;
  std::pair<std::int32_t, std::uint32_t> key{hatch < 0 || hatch > 5 ? 5 : hatch,
                                             opaque_word(color)};
  auto it = tiles.find(key);
  if (it != tiles.end()) return it->second.get();
  if (tiles.size() >= kMaxHatchTiles) tiles.clear();
  CairoSurfacePtr tile = hatch_tile(key.first, key.second);
  if (!tile) return nullptr;
  return tiles.emplace(key, std::move(tile)).first->second.get();
}

// Fills the path with a tile repeated in device space.
void fill_with_tile(cairo_t* target, cairo_surface_t* tile) {
  CairoPatternPtr pattern(cairo_pattern_create_for_surface(tile));
  cairo_pattern_set_extend(pattern.get(), CAIRO_EXTEND_REPEAT);
  cairo_pattern_set_filter(pattern.get(), CAIRO_FILTER_NEAREST);
  cairo_matrix_t ctm;
  cairo_get_matrix(target, &ctm);  // user space to device space = to tile space
  cairo_pattern_set_matrix(pattern.get(), &ctm);
  cairo_set_source(target, pattern.get());
  cairo_fill_preserve(target);
}

// Monochrome tiles kept per pattern, for so many colour pairs at most.
constexpr std::size_t kMaxPatternTiles = 8;

// The pattern's tile, made once per colouring: a monochrome pattern in the
// text and background colours current now. Every colouring after the first
// counts against the document's pixel budget, as another bitmap would, so
// that a large pattern filled in ever new colours cannot hold a surface per
// fill; beyond the budget nothing is filled (nullptr).
cairo_surface_t* pattern_tile(const WmfPatternImage& image, const WmfPlayer& player) {
  std::uint32_t zero = 0, one = 0;
  if (image.monochrome) {
    zero = opaque_word(player.dc.text_color);
    one = opaque_word(player.dc.bk_color);
  }
  for (const WmfPatternImage::Tile& tile : image.tiles) {
    if (tile.zero == zero && tile.one == one) return tile.surface.get();
  }
  if (!image.tiles.empty() &&
      !wmf_image_budget_take(player, std::int64_t{image.width} * image.height)) {
    return nullptr;
  }
  CairoSurfacePtr surface;
  if (!image.monochrome) {
    surface = wmf_image_surface(image.pixels.data(), image.width, image.height);
  } else {
    std::vector<std::uint32_t> colored(image.pixels.size());
    for (std::size_t i = 0; i < colored.size(); ++i) {
      colored[i] = image.pixels[i] == kWmfMonoOne ? one : zero;
    }
    surface = wmf_image_surface(colored.data(), image.width, image.height);
  }
  if (!surface) return nullptr;
  // Targets keep their own references to the tiles they have used.
  if (image.tiles.size() >= kMaxPatternTiles) image.tiles.erase(image.tiles.begin());
  image.tiles.push_back({zero, one, std::move(surface)});
  return image.tiles.back().surface.get();
}

}  // namespace

void wmf_fill_with_color(cairo_t* target, const WmfColor& color) {
  wmf_set_source_color(target, color);
  cairo_fill_preserve(target);
}

void wmf_fill_with(cairo_t* target, const WmfPlayer& player, const WmfBrush& brush) {
  const WmfDcState& dc = player.dc;
  if (brush.visible == 0) return;
  switch (brush.style) {
    case kWmfBrushHatched: {
      if (dc.bk_mode == kWmfBkOpaque) wmf_fill_with_color(target, dc.bk_color);
      if (cairo_surface_t* tile = cached_hatch_tile(player, brush.hatch, brush.color)) {
        fill_with_tile(target, tile);
      }
      return;
    }
    case kWmfBrushPattern:
      if (brush.pattern && brush.pattern->width > 0 && brush.pattern->height > 0) {
        if (cairo_surface_t* tile = pattern_tile(*brush.pattern, player)) {
          fill_with_tile(target, tile);
        }
        return;
      }
      break;
    default: break;
  }
  wmf_fill_with_color(target, brush.color);
}

void wmf_fill_with_brush(cairo_t* target, const WmfPlayer& player) {
  wmf_fill_with(target, player, player.dc.brush);
}
