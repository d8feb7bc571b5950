/*
 * Builds one multi-page PDF from all inputs in two passes. The first pass refuses an output that
 * is one of the inputs, then prepares every input (load, size, optional trim) and stops with no
 * file written if any of them failed. The second pass makes a single export sized to the first
 * page, whose render callback draws every prepared page in turn, ending each page and resizing the
 * surface before the next. The callback records the first failing or partial page through captured
 * pointers, so the final report names that input.
 */
#include "app/convert_pages.h"

#include <cairo-pdf.h>

#include <memory>
#include <vector>

#include "app/export.h"

namespace {

// Paints the background the export painted on the first page.
void paint_background(cairo_t* cr, const ExportColor& color) {
  // The guard restores the context afterwards, so the SOURCE operator and colour do not carry over
  // into the page's drawing.
  CairoSaveGuard guard(cr);
  cairo_set_source_rgba(cr, color.red, color.green, color.blue, color.alpha);
  // SOURCE writes the colour as given, alpha included, instead of blending it over what is there.
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
}

}  // namespace

int convert_pages(const ConvertOptions& options, ConvertIo& io) {
  // Every input is read and sized first: one that cannot be fails the whole
  // output before anything is drawn.
  for (const std::string& input : options.inputs) {
    // Standard input and output are streams, not files, so they are never compared.
    if (options.output != "-" && input != "-" && convert_same_file(input, options.output)) {
      io.err << convert_prefixed("the output is an INPUT: " + options.output) << '\n'
             << convert_usage();
      return 2;
    }
  }
  std::vector<std::unique_ptr<PreparedDrawing>> pages;
  int status = 0;
  for (const std::string& input : options.inputs) {
    auto prepared = std::make_unique<PreparedDrawing>();
    const ConversionReport report = convert_prepare(options, ExportFormat::Pdf, input, *prepared);
    if (!report.message.empty()) io.err << report.message << '\n';
    // A usage error sets 2 even after a failure; a failure sets 1 only while nothing worse is
    // recorded. Every input is still prepared, so each one's message is printed.
    if (report.outcome == Outcome::UsageError) status = 2;
    if (report.outcome == Outcome::Failed && status == 0) status = 1;
    pages.push_back(std::move(prepared));
  }
  if (status != 0) {
    io.err << convert_prefixed("nothing written to " + options.output) << '\n';
    return status;
  }

  RendererData first;
  first.kind = pages.front()->data.kind;
  first.width = pages.front()->page_width;
  first.height = pages.front()->page_height;
  const PreparedDrawing* failed = nullptr;
  const PreparedDrawing* partial = nullptr;
  ExportOptions export_options;
  export_options.background = options.background;
  export_options.require_drawing = true;
  // Each page after the first gets its own size; the export shows the last.
  export_options.render = [&](RendererData& data) {
    for (std::size_t i = 0; i < pages.size(); ++i) {
      PreparedDrawing& page = *pages[i];
      if (i > 0) {
        // The previous page is ended first; the new size must be set before anything is drawn on
        // the page it applies to.
        cairo_show_page(data.target);
        cairo_pdf_surface_set_size(cairo_get_target(data.target), page.page_width,
                                   page.page_height);
        if (options.background) paint_background(data.target, *options.background);
      }
      const RenderStatus drawn = convert_draw(page, data);
      if (render_status_is_failure(drawn)) {
        failed = &page;
        // The first failing page stops the loop, so later pages are never drawn.
        return drawn;
      }
      // Only the first partial page is kept, for the warning.
      if (drawn == RenderStatus::Partial && partial == nullptr) partial = &page;
    }
    return partial != nullptr ? RenderStatus::Partial : RenderStatus::Ok;
  };
  const bool to_stream = options.output == "-";
  const ExportResult result = convert_write(first, ExportFormat::Pdf, options.output,
                                            to_stream ? &io.out : nullptr, export_options);
  const std::string written_to = to_stream ? std::string("standard output") : options.output;
  // The report names the failing input, or else the first partial one, or else the first input.
  const PreparedDrawing& named =
      failed != nullptr ? *failed : (partial != nullptr ? *partial : *pages.front());
  const ConversionReport report = convert_export_report(named, result, written_to);
  if (!report.message.empty()) io.err << report.message << '\n';
  if (report.outcome == Outcome::Failed) {
    io.err << convert_prefixed("nothing written to " + written_to) << '\n';
    return 1;
  }
  return 0;
}
