/*
 * Turns a region's rectangles into bands (rows of equal height with sorted, disjoint x spans) and
 * keeps the result on the region, so the work is done once. Rectangles already written in band
 * order are taken in one pass. Any others are unioned pairwise through wmf_bands_combine, which
 * sweeps two band lists from top to bottom and merges each row's spans with combine_spans. A frame
 * is the region minus its intersection with four copies moved diagonally by the frame's size, and
 * is cached per size. Combining fails once spans exceed kWmfMaxRegionSpans, and that failure is
 * cached too.
 */
#include "wmf/wmf_region_shape.h"

#include <algorithm>
#include <memory>

// Created on first use and held by the region. When `ok` is false, `bands` and `boxes` are not to
// be drawn; each Frame starts from the shape's `ok`.
struct WmfRegionShape {
  bool ok = false;
  WmfBands bands;
  std::vector<WmfRegionBox> boxes;
  struct Frame {
    std::int32_t width, height;
    bool ok;
    std::vector<WmfRegionBox> boxes;
  };
  // Holds at most kFramesKept entries and drops the oldest first; a cache hit does not move its
  // entry.
  std::vector<Frame> frames;  // the latest sizes asked for
};

namespace {

constexpr std::size_t kFramesKept = 8;

std::size_t span_count(const WmfBands& bands) {
  std::size_t n = 0;
  for (const WmfBand& b : bands) n += b.xs.size() / 2;
  return n;
}

// Combines two span lists of one band.
void combine_spans(const std::vector<std::int32_t>& a, const std::vector<std::int32_t>& b,
                   WmfBandOp op, std::vector<std::int32_t>& out) {
  out.clear();
  std::size_t i = 0, j = 0;
  bool in_a = false, in_b = false, in_out = false;
  // Each boundary flips membership in its own list, and every boundary at one x is applied before
  // the result is decided, so touching spans leave no gap. For example, intersecting {0,10} with
  // {5,20} pushes 5 when both lists are in and 10 when a leaves, giving {5,10}.
  while (i < a.size() || j < b.size()) {
    // INT32_MAX stands in for a finished list, so the other list's boundaries are taken.
    std::int32_t x = std::min(i < a.size() ? a[i] : INT32_MAX, j < b.size() ? b[j] : INT32_MAX);
    while (i < a.size() && a[i] == x) {
      in_a = !in_a;
      ++i;
    }
    while (j < b.size() && b[j] == x) {
      in_b = !in_b;
      ++j;
    }
    // Subtract keeps what lies in a and not in b.
    bool now = op == WmfBandOp::Union       ? (in_a || in_b)
               : op == WmfBandOp::Intersect ? (in_a && in_b)
                                            : (in_a && !in_b);
    if (now != in_out) {
      if (!out.empty() && !now && out.back() == x) {
        out.pop_back();  // an empty span
      } else if (now && !out.empty() && out.back() == x) {
        out.pop_back();  // touching spans join
      } else {
        out.push_back(x);
      }
      in_out = now;
    }
  }
}

void append_band(WmfBands& out, std::int32_t top, std::int32_t bottom,
                 std::vector<std::int32_t>& xs) {
  // Rows that come out empty, such as the gaps between bands, are dropped here.
  if (xs.empty() || top >= bottom) return;
  // A band equal to the one just above, and touching it, extends it.
  if (!out.empty() && out.back().bottom == top && out.back().xs == xs) {
    out.back().bottom = bottom;
    return;
  }
  out.push_back({top, bottom, xs});
}

void translate(const WmfBands& in, std::int32_t dx, std::int32_t dy, WmfBands& out) {
  // Coordinates are 32-bit, so moving 16-bit values by a 16-bit frame size cannot overflow.
  out = in;
  for (WmfBand& b : out) {
    b.top += dy;
    b.bottom += dy;
    for (std::int32_t& x : b.xs) x += dx;
  }
}

// Whether the rectangles already are bands: rows sorted and apart, spans
// sorted and apart within each. Region records are written that way.
bool banded(const std::vector<WmfRect>& rects, WmfBands& out) {
  out.clear();
  for (const WmfRect& r : rects) {
    if (r.left >= r.right || r.top >= r.bottom) continue;
    if (!out.empty() && out.back().top == r.top && out.back().bottom == r.bottom) {
      // A span that starts left of the row's last end would overlap it or be out of order.
      if (r.left < out.back().xs.back()) return false;
      if (r.left == out.back().xs.back()) {
        out.back().xs.back() = r.right;
      } else {
        out.back().xs.insert(out.back().xs.end(), {r.left, r.right});
      }
      continue;
    }
    // A new row must start at or below the last band's bottom. If append_band has merged a row
    // into the band above, a later rectangle of that row fails this test, which only sends the
    // region down the general path.
    if (!out.empty() && r.top < out.back().bottom) return false;
    std::vector<std::int32_t> xs{r.left, r.right};
    append_band(out, r.top, r.bottom, xs);
  }
  return true;
}

}  // namespace

bool wmf_bands_combine(const WmfBands& a, const WmfBands& b, WmfBandOp op, WmfBands& out) {
  out.clear();
  static const std::vector<std::int32_t> kNone;
  std::vector<std::int32_t> xs;
  std::size_t i = 0, j = 0, spans = 0;
  // Walk the rows where neither list changes, from the top down.
  std::int32_t y = INT32_MIN;
  // For example, under Union, a = [0,10) {0,4} and b = [5,15) {2,6} give [0,5) from a alone,
  // [5,10) as {0,6}, and [10,15) from b alone.
  while (i < a.size() || j < b.size()) {
    while (i < a.size() && a[i].bottom <= y) ++i;
    while (j < b.size() && b[j].bottom <= y) ++j;
    if (i == a.size() && j == b.size()) break;
    std::int32_t start = INT32_MAX;
    // The next row starts at y, or at the first band top below y in either list.
    if (i < a.size()) start = std::min(start, std::max(y, a[i].top));
    if (j < b.size()) start = std::min(start, std::max(y, b[j].top));
    y = start;
    bool in_a = i < a.size() && a[i].top <= y;
    bool in_b = j < b.size() && b[j].top <= y;
    std::int32_t end = INT32_MAX;
    // The row ends where either list next changes: at its band's bottom if it is inside, at its
    // next top if not.
    if (i < a.size()) end = std::min(end, in_a ? a[i].bottom : a[i].top);
    if (j < b.size()) end = std::min(end, in_b ? b[j].bottom : b[j].top);
    combine_spans(in_a ? a[i].xs : kNone, in_b ? b[j].xs : kNone, op, xs);
    // Spans are counted as rows are produced, before append_band joins equal rows.
    spans += xs.size() / 2;
    if (spans > kWmfMaxRegionSpans) return false;
    append_band(out, y, end, xs);
    y = end;
  }
  return true;
}

bool wmf_bands_from_rects(const std::vector<WmfRect>& rects, WmfBands& out) {
  // Input in band order skips both the merging and the span limit check.
  if (banded(rects, out)) return true;
  // Any other arrangement: union of halves, so that n rectangles take
  // n log n merges rather than n squared.
  std::vector<WmfBands> parts;
  parts.reserve(rects.size());
  for (const WmfRect& r : rects) {
    if (r.left >= r.right || r.top >= r.bottom) continue;
    parts.push_back({WmfBand{r.top, r.bottom, {r.left, r.right}}});
  }
  // Each round unions neighbours and carries an odd last part over: 5 parts become 3, then 2, then
  // 1.
  while (parts.size() > 1) {
    std::vector<WmfBands> merged((parts.size() + 1) / 2);
    for (std::size_t k = 0; k + 1 < parts.size(); k += 2) {
      if (!wmf_bands_combine(parts[k], parts[k + 1], WmfBandOp::Union, merged[k / 2])) {
        return false;
      }
    }
    if (parts.size() % 2) merged.back() = std::move(parts.back());
    parts = std::move(merged);
  }
  // When no rectangle is usable, the result is an empty band list and true.
  out = parts.empty() ? WmfBands{} : std::move(parts[0]);
  return span_count(out) <= kWmfMaxRegionSpans;
}

namespace {

void boxes_of(const WmfBands& bands, std::vector<WmfRegionBox>& boxes) {
  boxes.clear();
  for (const WmfBand& b : bands) {
    for (std::size_t k = 0; k + 1 < b.xs.size(); k += 2) {
      boxes.push_back({b.xs[k], b.top, b.xs[k + 1], b.bottom});
    }
  }
}

WmfRegionShape& shape_of(const WmfRegion& region) {
  // The shape is stored through the const region; later calls reuse it, even one that failed.
  if (!region.shape) {
    region.shape = std::make_shared<WmfRegionShape>();
    WmfRegionShape& shape = *region.shape;
    shape.ok = wmf_bands_from_rects(region.rects, shape.bands);
    if (shape.ok) boxes_of(shape.bands, shape.boxes);
  }
  return *region.shape;
}

}  // namespace

bool wmf_region_boxes(const WmfRegion& region, const std::vector<WmfRegionBox>*& boxes) {
  WmfRegionShape& shape = shape_of(region);
  boxes = &shape.boxes;
  return shape.ok;
}

bool wmf_region_frame_boxes(const WmfRegion& region, std::int32_t width, std::int32_t height,
                            const std::vector<WmfRegionBox>*& boxes) {
  WmfRegionShape& shape = shape_of(region);
  // The returned pointer points into `frames`, where a later miss may erase or move its entry, so
  // callers use it at once.
  for (const WmfRegionShape::Frame& frame : shape.frames) {
    if (frame.width == width && frame.height == height) {
      boxes = &frame.boxes;
      return frame.ok;
    }
  }
  if (shape.frames.size() >= kFramesKept) shape.frames.erase(shape.frames.begin());
  WmfRegionShape::Frame frame{width, height, shape.ok, {}};
  if (frame.ok) {
    // The inside: what stays in the region when moved by the frame's size each way.
    WmfBands inside = shape.bands, moved, next;
    // For example, a box [0,100) by [0,50) framed 2 wide and 3 high leaves an inside of [2,98) by
    // [3,47), and the frame is the ring around it. Only when both sizes are 0 is the frame empty.
    for (std::int32_t dx : {-width, width}) {
      for (std::int32_t dy : {-height, height}) {
        translate(shape.bands, dx, dy, moved);
        frame.ok = frame.ok && wmf_bands_combine(inside, moved, WmfBandOp::Intersect, next);
        inside.swap(next);
      }
    }
    WmfBands edge;
    frame.ok = frame.ok && wmf_bands_combine(shape.bands, inside, WmfBandOp::Subtract, edge);
    if (frame.ok) boxes_of(edge, frame.boxes);
  }
  // Failed frames are kept as well, so a size that failed is not tried again.
  shape.frames.push_back(std::move(frame));
  boxes = &shape.frames.back().boxes;
  return shape.frames.back().ok;
}
