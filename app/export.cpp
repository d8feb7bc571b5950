/*
 * Exports a document by drawing it again into a cairo surface of the chosen format and handing the
 * resulting bytes, in order, to a writer. PDF, SVG and EPS stream through a Sink while cairo
 * produces them, EPS passing first through a page-box filter. PNG draws into an image surface that
 * is encoded only after drawing has succeeded. The Sink is shared by cairo's stream callback and
 * the PNG encoder, and closing it on failure keeps a partial page from reaching the writer.
 * export_document runs the writer-based export inside output_file_write, which stores the file
 * only when the export reports it written.
 */
#include "app/export.h"

#include <cairo-pdf.h>
#include <cairo-ps.h>
#include <cairo-svg.h>

#include <algorithm>
#include <cctype>

#include "app/band_render.h"
#include "app/cairo_handles.h"
#include "app/eps_page_box.h"
#include "app/output_file.h"
#include "app/png_write.h"
#include "app/render_document.h"

namespace {

// Both name lookups walk this table. A format missing from it prints as "?" and cannot be parsed.
struct FormatName {
  std::string_view name;
  ExportFormat format;
};
constexpr FormatName kFormatNames[] = {
    {"eps", ExportFormat::Eps},
    {"pdf", ExportFormat::Pdf},
    {"png", ExportFormat::Png},
    {"svg", ExportFormat::Svg},
};

// Where cairo's bytes go. Once the writer fails, or the export is abandoned,
// nothing more reaches it.
struct Sink {
  const ExportWriter* write;
  bool closed = false;
};

// Once a write fails or the export closes the sink, every later call returns false without
// reaching the writer. The writer therefore never receives bytes after a gap.
bool write_to_sink(void* closure, const unsigned char* bytes, std::size_t length) {
  Sink* sink = static_cast<Sink*>(closure);
  if (sink->closed || !(*sink->write)(bytes, length)) {
    sink->closed = true;
    return false;
  }
  return true;
}

// The same for cairo's writers.
cairo_status_t cairo_write_to_sink(void* closure, const unsigned char* bytes, unsigned int length) {
  return write_to_sink(closure, bytes, length) ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}

// Width and height are points for the vector formats and pixels for PNG. An unlisted format yields
// an image surface in an error state, which the caller's status check reports.
CairoSurfacePtr surface_create(ExportFormat format, Sink& sink, int width, int height) {
  switch (format) {
    case ExportFormat::Pdf:
      return CairoSurfacePtr(
          cairo_pdf_surface_create_for_stream(cairo_write_to_sink, &sink, width, height));
    case ExportFormat::Svg:
      return CairoSurfacePtr(
          cairo_svg_surface_create_for_stream(cairo_write_to_sink, &sink, width, height));
    case ExportFormat::Eps: {
      CairoSurfacePtr surface(
          cairo_ps_surface_create_for_stream(cairo_write_to_sink, &sink, width, height));
      // EPS mode is set right after creation, before anything is drawn on the surface.
      cairo_ps_surface_set_eps(surface.get(), 1);
      return surface;
    }
    case ExportFormat::Png:
      return CairoSurfacePtr(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
  }
  return CairoSurfacePtr(cairo_image_surface_create(CAIRO_FORMAT_INVALID, 0, 0));
}

void paint_background(cairo_t* cr, const ExportColor& color) {
  CairoSaveGuard guard(cr);
  cairo_set_source_rgba(cr, color.red, color.green, color.blue, color.alpha);
  // SOURCE replaces every pixel, alpha included, instead of blending, so an alpha of 0 leaves a
  // fully transparent page. The guard restores the operator and source for the drawing that
  // follows.
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
}

std::string cairo_message(cairo_status_t status) {
  return std::string("cairo: ") + cairo_status_to_string(status);
}

}  // namespace

std::string_view export_format_name(ExportFormat format) {
  for (const FormatName& entry : kFormatNames) {
    if (entry.format == format) return entry.name;
  }
  return "?";
}

std::optional<ExportFormat> export_format_from_name(std::string_view name) {
  // Each byte goes through unsigned char so that tolower never sees a negative value; "PNG"
  // becomes "png".
  std::string lower(name);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const FormatName& entry : kFormatNames) {
    if (entry.name == lower) return entry.format;
  }
  return std::nullopt;
}

ExportResult export_document_to_writer(RendererData& data, ExportFormat format,
                                       const ExportWriter& write, const ExportOptions& options) {
  ExportResult result;
  // Each side must lie in 1..32767. For example, 0x600 or 40000x10 fails here, before any surface
  // exists, and the writer receives nothing.
  if (data.width <= 0 || data.height <= 0 || data.width > kExportMaxSide ||
      data.height > kExportMaxSide) {
    result.cairo = CAIRO_STATUS_INVALID_SIZE;
    result.message =
        "invalid output size " + std::to_string(data.width) + "x" + std::to_string(data.height);
    return result;
  }

  // The filter is built for every format but sits between cairo and the writer only for EPS. It is
  // declared before the surface, so it outlives every callback.
  EpsPageBoxFilter eps_filter(write, data.width, data.height);
  const ExportWriter filtered = [&eps_filter](const unsigned char* bytes, std::size_t length) {
    return eps_filter.write(bytes, length);
  };
  Sink sink{format == ExportFormat::Eps ? &filtered : &write};
  CairoSurfacePtr surface = surface_create(format, sink, data.width, data.height);
  result.cairo = cairo_surface_status(surface.get());
  if (result.cairo != CAIRO_STATUS_SUCCESS) {
    result.message = cairo_message(result.cairo);
    return result;
  }
  const auto draw_page = [&options](RendererData& page) {
    if (options.background) paint_background(page.target, *options.background);
    return options.render ? options.render(page) : render_document(page);
  };
  // PNG pages are drawn in bands only when a thread budget is given and splits the picture into
  // more than one band.
  const bool banded = format == ExportFormat::Png && options.band_threads != nullptr &&
                      band_count(data.width, data.height, options.band_threads->total()) > 1;
  CairoContextPtr cr(cairo_create(surface.get()));
  // The caller's target is restored after drawing. export_target is valid only during this call.
  cairo_t* const previous_target = data.target;
  data.export_target = cr.get();
  if (banded) {
    const BandResult bands = render_bands(surface.get(), data, draw_page, options.band_threads);
    result.render = bands.render;
    result.cairo = bands.cairo;
  } else {
    data.target = cr.get();
    result.render = draw_page(data);
    result.cairo = cairo_status(cr.get());
  }
  data.target = previous_target;
  data.export_target = nullptr;

  if (options.require_drawing && render_status_is_failure(result.render)) {
    sink.closed = true;  // finishing the surface must not reach the writer
    result.message = std::string(render_status_name(result.render));
    return result;
  }
  // A context in an error state has stopped drawing: the page would be
  // missing whatever came after the fault.
  if (result.cairo != CAIRO_STATUS_SUCCESS) {
    sink.closed = true;
    result.message = cairo_message(result.cairo);
    return result;
  }

  // PDF emits the last page here; the render callback shows any earlier ones.
  if (format == ExportFormat::Pdf) cairo_show_page(cr.get());
  if (format == ExportFormat::Png) {
    cairo_surface_flush(surface.get());
    // The image is encoded only now, through the same sink, so a failed drawing never emits a PNG.
    result.cairo = png_write_surface(surface.get(), write_to_sink, &sink);
  } else {
    cairo_surface_finish(surface.get());
    result.cairo = cairo_surface_status(surface.get());
    if (result.cairo == CAIRO_STATUS_SUCCESS && format == ExportFormat::Eps &&
        !eps_filter.finish()) {
      result.cairo = CAIRO_STATUS_WRITE_ERROR;
    }
  }
  if (result.cairo != CAIRO_STATUS_SUCCESS) {
    result.message = cairo_message(result.cairo);
    return result;
  }
  result.written = true;
  return result;
}

ExportResult export_document(RendererData& data, ExportFormat format,
                             const std::string& output_path, const ExportOptions& options) {
  ExportResult result;
  const OutputFileResult stored = output_file_write(output_path, [&](const OutputWriter& write) {
    result = export_document_to_writer(data, format, write, options);
    return result.written;
  });
  // A message from output_file_write means nothing was stored, even if cairo succeeded.
  if (!stored.message.empty()) {
    // The output's own fault (refused, unwritable, disk full) says more than
    // cairo's write error that followed from it.
    if (result.cairo == CAIRO_STATUS_SUCCESS) result.cairo = CAIRO_STATUS_WRITE_ERROR;
    result.written = false;
    result.message = stored.message;
  }
  return result;
}
