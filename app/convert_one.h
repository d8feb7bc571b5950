#pragma once
// One conversion of plotmira-convert: an input loaded, its page size chosen
// from the size options and its natural size, its drawing trimmed when asked,
// and the output written. Batch and page modes are built from these steps.

#include <cairo.h>

#include <memory>
#include <ostream>
#include <string>

#include "app/cairo_handles.h"
#include "app/convert_args.h"
#include "app/export.h"
#include "app/renderer_data.h"

struct ConvertIo {
  std::ostream& out;  // --kind lines, help, and the output file for "-"
  std::ostream& err;  // errors, warnings, progress
  bool err_is_terminal = false;
};

// A document's own size. `absolute`: width and height are in points (1/72
// inch). Otherwise only their proportions are known (both above 0), or
// nothing at all (both 0).
struct NaturalSize {
  double width = 0, height = 0;
  bool absolute = false;
};

// WMF: the placeable box over its units per inch. DR2D: the header box, one
// drawing unit a point. SVG: its width and height in CSS pixels (96 an inch).
NaturalSize document_natural_size(const RendererData& data);

struct PageSize {
  int width = 0, height = 0;
  std::string error;    // a usage error naming the option, when not ok
  std::string warning;  // e.g. an absurd natural size scaled down
  bool ok() const { return error.empty(); }
};

// The output's size in its units (points, or PNG pixels) by the size rules.
PageSize convert_page_size(const ConvertSizeOptions& options, ExportFormat format,
                           const NaturalSize& natural);

enum class Outcome { Written, Warned, Failed, UsageError };

struct ConversionReport {
  Outcome outcome = Outcome::Failed;
  std::string message;  // for standard error; empty when there is nothing to say
};

// An input ready to be drawn onto a page of page_width x page_height.
struct PreparedDrawing {
  std::string input;
  RendererData data;  // loaded; width x height is the drawing's size
  int page_width = 0, page_height = 0;
  // With --trim: the drawing was recorded once to find its ink, and is
  // drawn moved by the offset onto the trimmed page.
  bool trimmed = false;
  double offset_x = 0, offset_y = 0;
  RenderStatus recorded = RenderStatus::Ok;
};

// Loads the input and works out its page. Outcome Written when it is ready
// to draw; otherwise the report says why not.
ConversionReport convert_prepare(const ConvertOptions& options, ExportFormat format,
                                 const std::string& input, PreparedDrawing& prepared);

// Draws a prepared input into data.target (the record's own target). Safe
// to call from several threads at once: the bands of one picture do.
RenderStatus convert_draw(const PreparedDrawing& prepared, const RendererData& data);

// The report for an export that ran: failed, incomplete or written.
ConversionReport convert_export_report(const PreparedDrawing& prepared, const ExportResult& result,
                                       const std::string& written_to);

// Writes an export to `output`, or to `stream_out` when it is set; the
// stream receives the bytes only when they are complete.
ExportResult convert_write(RendererData& data, ExportFormat format, const std::string& output,
                           std::ostream* stream_out, const ExportOptions& export_options);

// The whole of one conversion.
ConversionReport convert_one(const ConvertOptions& options, ExportFormat format,
                             const std::string& input, const std::string& output,
                             std::ostream* stream_out);

std::string convert_prefixed(const std::string& text);
// Whether two paths name one file (by device and inode when both exist).
bool convert_same_file(const std::string& a, const std::string& b);
