#include "svgcairo/svg_stroke.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "app/cairo_handles.h"

namespace {

struct Point {
  double x, y;
};

struct Box {
  double x1, y1, x2, y2;
};

// A run of the path near the visible box. `along` is how far along its
// sub-path (flattened) the run starts; `direction` is that of its first
// segment of some length (0, 0 for a run without one).
struct Piece {
  double along = 0;
  Point direction{0, 0};
  std::vector<Point> points;
  bool closed = false;
};

// What can be seen, in user space: the clip extents grown by how far a
// stroke reaches beyond its path (half the width times the miter limit at
// a join, less at a cap: the whole width times it is ample) and by two
// device pixels for antialiasing.
Box visible_box(cairo_t* cr) {
  Box b{};
  cairo_clip_extents(cr, &b.x1, &b.y1, &b.x2, &b.y2);
  double px = 1, py = 0, qx = 0, qy = 1;
  cairo_device_to_user_distance(cr, &px, &py);
  cairo_device_to_user_distance(cr, &qx, &qy);
  const double pixel = std::max(std::hypot(px, py), std::hypot(qx, qy));
  const double grow =
      cairo_get_line_width(cr) * std::max(1.0, cairo_get_miter_limit(cr)) + 2 * pixel;
  b.x1 -= grow;
  b.y1 -= grow;
  b.x2 += grow;
  b.y2 += grow;
  return b;
}

// The path's box reaches beyond the visible box by more than that box's own
// size on some side.
bool far_beyond(const double path[4], const Box& b) {
  const double w = b.x2 - b.x1, h = b.y2 - b.y1;
  return path[0] < b.x1 - w || path[1] < b.y1 - h || path[2] > b.x2 + w || path[3] > b.y2 + h;
}

// The part [t0, t1] of the segment from p to q inside the box; false when
// none is.
bool clip_segment(Point p, Point q, const Box& b, double& t0, double& t1) {
  t0 = 0;
  t1 = 1;
  const double dx = q.x - p.x, dy = q.y - p.y;
  const double tests[4][2] = {
      {-dx, p.x - b.x1}, {dx, b.x2 - p.x}, {-dy, p.y - b.y1}, {dy, b.y2 - p.y}};
  for (const auto& [d, room] : tests) {
    if (d == 0) {
      if (room < 0) return false;
      continue;
    }
    const double t = room / d;
    if (d < 0) {
      t0 = std::max(t0, t);
    } else {
      t1 = std::min(t1, t);
    }
  }
  return t0 <= t1;
}

// The pieces of the current path (flattened, in user space) that touch the
// box: segments wholly outside it are left out, and those longer than
// `longest` keep only their part inside it.
std::vector<Piece> visible_pieces(cairo_t* cr, const Box& b, double longest) {
  std::vector<Piece> pieces;
  CairoPathPtr path(cairo_copy_path_flat(cr));
  if (path == nullptr || path->status != CAIRO_STATUS_SUCCESS) return pieces;
  Piece piece;
  bool open = false;
  Point start{0, 0}, at{0, 0};
  double length = 0;  // along the sub-path so far
  auto finish = [&] {
    if (open && piece.points.size() > 1) pieces.push_back(std::move(piece));
    piece = Piece{};
    open = false;
  };
  auto begin = [&](Point p, double along) {
    finish();
    piece.along = along;
    piece.points.push_back(p);
    open = true;
  };
  auto aim = [&](double dx, double dy, double seg) {
    if (seg > 0 && piece.direction.x == 0 && piece.direction.y == 0) {
      piece.direction = {dx / seg, dy / seg};
    }
  };
  auto segment = [&](Point q, bool closing) {
    const double dx = q.x - at.x, dy = q.y - at.y;
    const double seg = std::hypot(dx, dy);
    double t0 = 0, t1 = 1;
    if (!clip_segment(at, q, b, t0, t1)) {
      // Nothing of it can be seen, however short it is: a curve far beyond
      // the page flattens into many short segments.
      finish();
    } else if (seg <= longest) {
      if (!open) begin(at, length);
      aim(dx, dy, seg);
      if (closing && piece.along == 0 && piece.points.size() > 1 && piece.points.front().x == q.x &&
          piece.points.front().y == q.y) {
        piece.closed = true;  // the whole sub-path
      } else {
        piece.points.push_back(q);
      }
    } else {
      if (t0 > 0 || !open) begin({at.x + t0 * dx, at.y + t0 * dy}, length + t0 * seg);
      aim(dx, dy, seg);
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

// The context's dashes and how far along they repeat (an odd list repeats
// with on and off swapped, so after twice its sum); no lengths for solid
// lines.
struct Dashes {
  std::vector<double> lengths;
  double offset = 0;
  double period = 0;
};

Dashes context_dashes(cairo_t* cr) {
  Dashes d;
  const int count = cairo_get_dash_count(cr);
  if (count <= 0) return d;
  d.lengths.resize(static_cast<size_t>(count));
  cairo_get_dash(cr, d.lengths.data(), &d.offset);
  for (double length : d.lengths) d.period += length;
  if (count % 2 != 0) d.period *= 2;
  return d;
}

// cairo keeps coordinates in 24.8 fixed point: nothing wider can be drawn.
constexpr double kMaxDeviceLineWidth = 8388607;

// A lead-in longer than this many diagonals of the visible box could leave
// the coordinate range cairo keeps paths in.
constexpr double kMaxLeadDiagonals = 16;

void add_piece(cairo_t* cr, const Piece& piece, double lead) {
  const Point first = piece.points.front();
  if (lead > 0) {
    cairo_move_to(cr, first.x - lead * piece.direction.x, first.y - lead * piece.direction.y);
    cairo_line_to(cr, first.x, first.y);
  } else {
    cairo_move_to(cr, first.x, first.y);
  }
  for (size_t i = 1; i < piece.points.size(); ++i) {
    cairo_line_to(cr, piece.points[i].x, piece.points[i].y);
  }
  if (piece.closed) cairo_close_path(cr);
}

}  // namespace

void svg_cairo_stroke_preserve(cairo_t* context, const double box[4]) {
  // A line wider than cairo's coordinates reach is refused, as other sizes
  // cairo cannot hold are: its visible box has no bound, and dashing it
  // would take without bound.
  double wx = cairo_get_line_width(context), wy = 0, hx = 0, hy = wx;
  cairo_user_to_device_distance(context, &wx, &wy);
  cairo_user_to_device_distance(context, &hx, &hy);
  if (!(std::max(std::hypot(wx, wy), std::hypot(hx, hy)) < kMaxDeviceLineWidth)) return;
  if (cairo_get_dash_count(context) > 0 && far_beyond(box, visible_box(context))) {
    svg_cairo_stroke_visible_part(context);
  } else {
    cairo_stroke_preserve(context);
  }
}

void svg_cairo_stroke_visible_part(cairo_t* context) {
  const Box b = visible_box(context);
  const double diagonal = std::hypot(b.x2 - b.x1, b.y2 - b.y1);
  const Dashes dashes = context_dashes(context);
  CairoPathPtr kept(cairo_copy_path(context));
  const std::vector<Piece> pieces = visible_pieces(context, b, diagonal);
  // The pieces are stroked at once, so that where they cross a translucent
  // line is painted once, as it would be. The dash offset is one for the
  // whole stroke: a piece that starts part-way along its sub-path starts
  // earlier instead, on the line of its first segment, by as much as the
  // dash phase there is ahead of the offset. That lead-in lies beyond the
  // visible box: it runs back from where the piece enters it or from a point
  // outside it. A piece that cannot have one (dashes far longer than the
  // page, or no segment of some length) is stroked on its own with its own
  // offset.
  std::vector<const Piece*> apart;
  bool together = false;
  cairo_new_path(context);
  for (const Piece& piece : pieces) {
    const double lead = dashes.period > 0 ? std::fmod(piece.along, dashes.period) : 0.0;
    const bool aimed = piece.direction.x != 0 || piece.direction.y != 0;
    if (lead > 0 && (!aimed || !(lead <= kMaxLeadDiagonals * diagonal))) {
      apart.push_back(&piece);
      continue;
    }
    add_piece(context, piece, lead);
    together = true;
  }
  if (together) cairo_stroke_preserve(context);
  for (const Piece* piece : apart) {
    cairo_new_path(context);
    add_piece(context, *piece, 0);
    cairo_set_dash(context, dashes.lengths.data(), static_cast<int>(dashes.lengths.size()),
                   dashes.offset + std::fmod(piece->along, dashes.period));
    cairo_stroke(context);
  }
  if (!apart.empty()) {
    cairo_set_dash(context, dashes.lengths.data(), static_cast<int>(dashes.lengths.size()),
                   dashes.offset);
  }
  cairo_new_path(context);
  if (kept != nullptr && kept->status == CAIRO_STATUS_SUCCESS) {
    cairo_append_path(context, kept.get());
  }
}
