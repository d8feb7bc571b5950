#pragma once
// Playback state of the WMF player, kept in RendererData between records.
// Every playback starts from a fresh WmfPlayer, so a file draws the same
// whatever was played before it.

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/cairo_handles.h"
#include "wmf/wmf_read.h"

struct WmfColor {
  std::uint32_t red = 0;
  std::uint32_t green = 0;
  std::uint32_t blue = 0;
};

inline constexpr WmfColor kWmfWhite{255, 255, 255};

// Dash kinds of a pen; kWmfDashNone draws no outline.
inline constexpr std::int32_t kWmfDashNone = -1;

struct WmfPen {
  std::int32_t dash = 0;  // 0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot, -1 none
  double width = 0;       // logical units; 0 is one device pixel
  WmfColor color;
  std::int32_t visible = 1;
  std::int32_t cap = 0;   // 0 round, 0x100 square, 0x200 flat, -1 keep
  std::int32_t join = 0;  // 0 round, 0x1000 bevel, 0x2000 miter
};

// A brush's image: premultiplied ARGB32, top row first. A monochrome image
// holds only kWmfMonoZero and kWmfMonoOne: its 0 bits are drawn in the text
// colour and its 1 bits in the background colour current when it is used.
inline constexpr std::uint32_t kWmfMonoZero = 0xFF000000u;
inline constexpr std::uint32_t kWmfMonoOne = 0xFFFFFFFFu;

struct WmfPatternImage {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::vector<std::uint32_t> pixels;
  bool monochrome = false;
  // Tiles made from the pixels when first used, kept for later fills (vector
  // targets then embed each once): one for a colour image; for a monochrome
  // one, one per pair of text and background colours it is used in (the
  // last few pairs), each after the first counted against the document's
  // pixel budget.
  struct Tile {
    std::uint32_t zero = 0;
    std::uint32_t one = 0;
    CairoSurfacePtr surface;
  };
  mutable std::vector<Tile> tiles;
};

inline constexpr std::int32_t kWmfBrushSolid = 0;
inline constexpr std::int32_t kWmfBrushNull = 1;
inline constexpr std::int32_t kWmfBrushHatched = 2;
inline constexpr std::int32_t kWmfBrushPattern = 3;

struct WmfBrush {
  std::int32_t style = kWmfBrushSolid;
  WmfColor color = kWmfWhite;
  std::int32_t visible = 1;
  std::int32_t hatch = 0;                          // for hatched brushes
  std::shared_ptr<const WmfPatternImage> pattern;  // for pattern brushes
};

struct WmfFont {
  std::string face = "Arial";
  std::int32_t height = 0;  // logical units; sign kept, its magnitude is the size
  std::int32_t width = 0;   // average character width in logical units; 0 the face's own
  std::int32_t weight = 0;
  std::int32_t italic = 0;
  std::int32_t escapement = 0;  // tenths of a degree, counter-clockwise
  std::uint8_t charset = 0;
  std::uint8_t underline = 0;
  std::uint8_t strike_out = 0;
};

// Text alignment flags.
inline constexpr std::uint16_t kWmfTaUpdateCp = 0x0001;
inline constexpr std::uint16_t kWmfTaRight = 0x0002;
inline constexpr std::uint16_t kWmfTaCenter = 0x0006;
inline constexpr std::uint16_t kWmfTaBottom = 0x0008;
inline constexpr std::uint16_t kWmfTaBaseline = 0x0018;

inline constexpr std::int32_t kWmfBkTransparent = 1;
inline constexpr std::int32_t kWmfBkOpaque = 2;

// A rectangle in the drawing space, corners as given (not sorted).
struct WmfMappedRect {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  double w() const { return x2 - x1; }
  double h() const { return y2 - y1; }
};

struct WmfRegion;

// A logical palette: opaque ARGB32 words.
using WmfPalette = std::vector<std::uint32_t>;

// The clip as the records built it, in the drawing space: the starting clip,
// cut to a selected region, to the intersection of the clip rectangles, and
// without the excluded rectangles. Kept so that OFFSETCLIPRGN can build it
// again moved; cairo holds the clip itself.
inline constexpr std::size_t kWmfMaxClipExcludes = 64;
struct WmfClip {
  std::shared_ptr<const WmfRegion> region;
  double region_scale_x = 1, region_scale_y = 1;  // logical to drawing space, at selection
  double region_offset_x = 0, region_offset_y = 0;
  bool has_rect = false;
  WmfMappedRect rect;
  std::vector<WmfMappedRect> excludes;  // the first kWmfMaxClipExcludes
};

// What SAVEDC saves: the selected objects, colours, modes, window, viewport,
// clip and the current position. cairo's state is saved alongside.
struct WmfDcState {
  WmfPen pen;
  WmfBrush brush;
  WmfFont font;
  WmfColor text_color;
  WmfColor bk_color = kWmfWhite;
  std::int32_t bk_mode = kWmfBkOpaque;
  std::uint16_t text_align = 0;
  // The window (logical origin and extent) maps onto the viewport (origin
  // and extent in the placeable box's units) in the scalable map modes.
  std::int32_t map_mode = 8;  // anisotropic
  std::int32_t window_org_x = 0;
  std::int32_t window_org_y = 0;
  std::int32_t window_ext_x = 1;
  std::int32_t window_ext_y = 1;
  std::int32_t viewport_org_x = 0;
  std::int32_t viewport_org_y = 0;
  std::int32_t viewport_ext_x = 1;
  std::int32_t viewport_ext_y = 1;
  WmfClip clip;
  std::shared_ptr<const WmfPalette> palette;  // selected; none until SELECTPALETTE
  // The current position, in logical units.
  std::int32_t pos_x = 0;
  std::int32_t pos_y = 0;
};

struct WmfRegionShape;

// A region: rectangles in logical units, as the file gave them. An empty
// region has none. Its shape (the rectangles merged into bands) and its
// frames are worked out once, when first needed.
struct WmfRegion {
  std::vector<WmfRect> rects;
  mutable std::shared_ptr<WmfRegionShape> shape;
};

enum class WmfObjectKind : std::uint8_t { Free, Pen, Brush, Font, Region, Palette, Other };

struct WmfObject {
  WmfObjectKind kind = WmfObjectKind::Free;
  WmfPen pen;
  WmfBrush brush;
  WmfFont font;
  std::shared_ptr<const WmfRegion> region;
  std::shared_ptr<const WmfPalette> palette;
};

// Objects by slot; a created object takes the lowest free slot.
struct WmfObjectTable {
  std::vector<WmfObject> slots;
  std::size_t lowest_free = 0;  // no free slot lies below this one
};

struct WmfImageCache;
struct WmfFontCache;

// Pixels a document may decode in all (four bytes each); bitmaps beyond it
// are not drawn and the drawing is partial.
inline constexpr std::int64_t kWmfDocumentPixelBudget = std::int64_t{128} * 1024 * 1024;

struct WmfPlayer {
  std::int32_t bbox_left = 0;
  std::int32_t bbox_top = 0;
  double bbox_width = 0;
  double bbox_height = 0;
  double units_per_inch = 1440;  // of the box, for the metric and English map modes
  // Logical units to the drawing space: x * scale_x + offset_x.
  double scale_x = 1;
  double scale_y = 1;
  double offset_x = 0;
  double offset_y = 0;
  // Device units per drawing-space unit: the fit of the box onto the target.
  double device_scale_x = 1;
  double device_scale_y = 1;
  WmfDcState dc;
  std::vector<WmfDcState> saved;
  WmfObjectTable objects;
  // The target's matrix before the playback's scale: device space for text,
  // hairlines and pixels.
  cairo_matrix_t device_matrix{1, 0, 0, 1, 0, 0};
  // The clip the playback started with, in device space: what a region
  // clip lies within and what selecting no region returns to.
  double base_clip_x1 = 0;
  double base_clip_y1 = 0;
  double base_clip_x2 = 0;
  double base_clip_y2 = 0;
  // The pixel budget of each playback: kept from one playback to the next,
  // so that the record's owner may set another.
  std::int64_t pixel_budget = kWmfDocumentPixelBudget;
  // Bitmaps decoded once per playback, within its pixel budget, and the
  // faces found for text; each playback has its own, released at its end.
  mutable std::shared_ptr<WmfImageCache> images;
  mutable std::shared_ptr<WmfFontCache> fonts;
  // When set (wmf_prepare), bitmaps are decoded into this cache instead, once
  // per document and within one budget, however many playbacks draw it:
  // every zoom in the viewer, and the bands of one picture on several
  // threads at once (the cache locks itself).
  std::shared_ptr<WmfImageCache> document_images;
  // Set when a record was too short or its counts ran past its end.
  bool partial = false;
};
