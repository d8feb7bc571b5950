/*
 * Routes each operation on a document (drawing, one-time parsing, measuring) to the renderer of
 * its kind. Unknown kinds give NotDrawable, except in document_prepare, which has nothing to parse
 * for them and gives Ok.
 */
#include "app/render_document.h"

#include "dr2d/dr2d_render.h"
#include "svgcairo/svg_render.h"
#include "wmf/wmf_render.h"

namespace {

RenderStatus render_by_kind(RendererData& data) {
  switch (data.kind) {
    case DocumentKind::Wmf: return render_wmf_file(data.path, data);
    case DocumentKind::Dr2d: return render_dr2d_file(data.path, data);
    case DocumentKind::Svg: return render_svg_file(data.path, data);
    default: return RenderStatus::NotDrawable;
  }
}

}  // namespace

RenderStatus render_document(RendererData& data) {
  const RenderStatus status = render_by_kind(data);
  // cairo stops drawing when an allocation fails: that is memory exhaustion,
  // not a fault of the drawing.
  if (status == RenderStatus::CairoError && data.target != nullptr &&
      cairo_status(data.target) == CAIRO_STATUS_NO_MEMORY) {
    return RenderStatus::NoMemory;
  }
  return status;
}

RenderStatus document_prepare(RendererData& data) {
  switch (data.kind) {
    case DocumentKind::Wmf: return wmf_prepare(data);
    case DocumentKind::Dr2d: return dr2d_prepare(data);
    case DocumentKind::Svg: return svg_prepare(data);
    default: return RenderStatus::Ok;
  }
}

RenderStatus document_size(const std::string& path, DocumentKind kind, double& width,
                           double& height) {
  // Zeroed first, so an undrawable kind or a failing measurement leaves 0 x 0.
  width = height = 0;
  switch (kind) {
    case DocumentKind::Wmf: return wmf_document_size(path, width, height);
    case DocumentKind::Dr2d: return dr2d_document_size(path, width, height);
    case DocumentKind::Svg: return svg_document_size(path, width, height);
    default: return RenderStatus::NotDrawable;
  }
}

RenderStatus document_size(const RendererData& data, double& width, double& height) {
  // Without loaded bytes the size comes from the file at data.path.
  if (!data.bytes) return document_size(data.path, data.kind, width, height);
  width = height = 0;
  switch (data.kind) {
    // WMF is measured from the bytes alone; DR2D and SVG get the whole record.
    case DocumentKind::Wmf: return wmf_document_size(WmfBytes(*data.bytes), width, height);
    case DocumentKind::Dr2d: return dr2d_document_size(data, width, height);
    case DocumentKind::Svg: return svg_document_size(data, width, height);
    default: return RenderStatus::NotDrawable;
  }
}
