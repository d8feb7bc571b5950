// The SVG renderer entry: parse the document, measure it, fit it to the
// target and draw it through the cairo engine.

#include "svgcairo/svg_render.h"

#include <cmath>
#include <memory>

#include "svg/svg_document.h"
#include "svgcairo/svg_cairo_renderer.h"

namespace {

RenderStatus parse_status(SvgStatus status) {
  switch (status) {
    case SvgStatus::Ok: return RenderStatus::Ok;
    case SvgStatus::NoSuchFile:
    case SvgStatus::ReadFailed: return RenderStatus::Unreadable;
    case SvgStatus::OutOfMemory: return RenderStatus::NoMemory;
    default: return RenderStatus::Partial;
  }
}

// Parses the document; Ok or Partial leave a root to draw.
RenderStatus load(const std::string& path, std::unique_ptr<SvgDocument>& document) {
  if (SvgDocument::create(&document) != SvgStatus::Ok) return RenderStatus::NoMemory;
  const RenderStatus parsed = parse_status(SvgDocument::parse_file(*document, path));
  if (document->root == nullptr) {
    return parsed == RenderStatus::Partial || parsed == RenderStatus::Ok
               ? RenderStatus::NotDrawable
               : parsed;
  }
  return parsed;
}

bool usable_size(double v) { return std::isfinite(v) && v > 0.0 && v <= 1e9; }

}  // namespace

void svg_measure_document(const SvgDocument& document, double& width, double& height) {
  width = height = 0.0;
  if (document.root == nullptr) return;
  SvgLength w, h;
  SvgDocument::size(document, &w, &h);
  SvgDocument::measure_size(document, &width, &height);
  // Relative sizes with a view box take the view box's size (or its
  // proportions, when one side is given), as viewers do; without one they
  // refer to a 450 x 450 viewport.
  const SvgGroup* root = document.root->group();
  if (root == nullptr || !root->view_box.present()) return;
  const double vw = root->view_box.width, vh = root->view_box.height;
  if (!usable_size(vw) || !usable_size(vh)) return;
  const bool relative_w = w.unit() == SvgLengthUnit::Percent;
  const bool relative_h = h.unit() == SvgLengthUnit::Percent;
  if (relative_w && relative_h) {
    width = vw * w.value / 100.0;
    height = vh * h.value / 100.0;
  } else if (relative_w && usable_size(height)) {
    width = height * vw / vh;
  } else if (relative_h && usable_size(width)) {
    height = width * vh / vw;
  }
}

RenderStatus render_svg_file(const std::string& path, RendererData& data) {
  if (render_cancelled(data)) return RenderStatus::Cancelled;
  if (data.target == nullptr) return RenderStatus::CairoError;
  std::unique_ptr<SvgDocument> document;
  const RenderStatus loaded = load(path, document);
  if (document == nullptr || document->root == nullptr) return loaded;

  double doc_w = 0.0, doc_h = 0.0;
  svg_measure_document(*document, doc_w, doc_h);
  // A document without area draws nothing (SVG: a zero width or height
  // disables rendering); the target is left as it is.
  if (!usable_size(doc_w) || !usable_size(doc_h) || data.width <= 0 || data.height <= 0) {
    return loaded;
  }

  SvgCairoRenderer engine(document.get(), data.cancel);
  engine.set_viewport_size(doc_w, doc_h);
  cairo_t* cr = data.target;
  cairo_save(cr);
  cairo_scale(cr, data.width / doc_w, data.height / doc_h);
  engine.begin(cr);
  const SvgStatus drawn = SvgDocument::render(*document, engine);
  engine.finish();  // closes whatever an interrupted walk left open
  cairo_restore(cr);

  if (render_cancelled(data) || drawn == SvgStatus::Cancelled) return RenderStatus::Cancelled;
  cairo_status_t cairo = engine.cairo_error();
  if (cairo == CAIRO_STATUS_SUCCESS) cairo = cairo_status(cr);
  if (cairo == CAIRO_STATUS_NO_MEMORY || drawn == SvgStatus::OutOfMemory) {
    return RenderStatus::NoMemory;
  }
  if (cairo != CAIRO_STATUS_SUCCESS) return RenderStatus::CairoError;
  if (loaded != RenderStatus::Ok) return loaded;
  // Hidden elements (BadValue) are no failure; an image that could not be
  // read or decoded is.
  return drawn == SvgStatus::Ok || drawn == SvgStatus::BadValue ? RenderStatus::Ok
                                                                : RenderStatus::Partial;
}

RenderStatus svg_document_size(const std::string& path, double& width, double& height) {
  width = height = 0.0;
  std::unique_ptr<SvgDocument> document;
  const RenderStatus loaded = load(path, document);
  if (document == nullptr || document->root == nullptr) return loaded;
  svg_measure_document(*document, width, height);
  return RenderStatus::Ok;
}
