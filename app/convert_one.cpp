#include "app/convert_one.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "app/document_load.h"
#include "app/render_document.h"
#include "dr2d/dr2d_render.h"
#include "wmf/wmf_read.h"

namespace {

constexpr std::string_view kProgram = "plotmira-convert";
// Without a usable natural size the output has the view's default size.
constexpr double kDefaultWidth = 640;
constexpr double kDefaultHeight = 480;
constexpr double kPointsPerInch = 72;
constexpr double kCssPixelsPerInch = 96;
constexpr double kDr2dUnit = 1024;  // the model's fixed-point units per drawing unit
// The most pixels a PNG gets from a document's own size (8192 x 8192).
constexpr double kNaturalPixelBudget = 8192.0 * 8192.0;

bool usable(double width, double height) {
  return std::isfinite(width) && std::isfinite(height) && width > 0 && height > 0;
}

NaturalSize wmf_natural_size(const RendererData& data) {
  NaturalSize size;
  if (!data.bytes) return size;
  WmfPlaceableHeader placeable;
  WmfHeader header;
  if (wmf_read_headers(*data.bytes, placeable, header) == 0 || placeable.key != kWmfPlaceableKey) {
    return size;
  }
  size.width = std::abs(std::int32_t{placeable.right} - placeable.left);
  size.height = std::abs(std::int32_t{placeable.bottom} - placeable.top);
  // Without units per inch only the proportions are known.
  if (placeable.units_per_inch != 0) {
    size.width *= kPointsPerInch / placeable.units_per_inch;
    size.height *= kPointsPerInch / placeable.units_per_inch;
    size.absolute = true;
  }
  return size;
}

// Which option decided the size, for messages; nullptr for the natural size.
const char* deciding_option(const ConvertSizeOptions& o, ExportFormat format) {
  if (o.exact_width) return "-s";
  if (o.width && o.height) return "-w/-h";
  if (o.width) return "-w";
  if (o.height) return "-h";
  if (o.zoom) return "-z";
  if (o.dpi && format == ExportFormat::Png) return "-d";
  return nullptr;
}

std::string size_text(double width, double height) {
  const auto text = [](double v) {
    return v >= 1e9 ? std::string("huge") : std::to_string(std::lround(v));
  };
  return text(width) + "x" + text(height);
}

// The largest size of these proportions that fits inside box_w x box_h.
void fit_inside(double width, double height, double box_w, double box_h, double& out_w,
                double& out_h) {
  const double scale = std::min(box_w / width, box_h / height);
  out_w = std::min(width * scale, box_w);
  out_h = std::min(height * scale, box_h);
}

std::string prefixed(const std::string& text) { return std::string(kProgram) + ": " + text; }

// The trimmed page: the recorded ink box, within the drawing, plus the margin.
ConversionReport trim_to_ink(const ConvertSizeOptions& options, PreparedDrawing& prepared) {
  ConversionReport report;
  RendererData& data = prepared.data;
  const cairo_rectangle_t extents{0, 0, double(data.width), double(data.height)};
  // Kept only while its ink is measured: the page draws the document again.
  CairoSurfacePtr recording(cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &extents));
  CairoContextPtr cr(cairo_create(recording.get()));
  prepared.trimmed = true;
  data.target = cr.get();
  prepared.recorded = render_document(data);
  data.target = nullptr;
  if (render_status_is_failure(prepared.recorded)) {
    report.outcome = Outcome::Written;  // the export reports the failure
    return report;
  }
  double x = 0, y = 0, width = 0, height = 0;
  cairo_surface_flush(recording.get());
  cairo_recording_surface_ink_extents(recording.get(), &x, &y, &width, &height);
  const double left = std::max(0.0, std::floor(x));
  const double top = std::max(0.0, std::floor(y));
  const double right = std::min(double(data.width), std::ceil(x + width));
  const double bottom = std::min(double(data.height), std::ceil(y + height));
  if (!(width > 0 && height > 0 && right > left && bottom > top)) {
    report.message = prefixed(prepared.input + ": not converted (--trim: nothing is drawn)");
    return report;
  }
  const double margin = *options.trim;
  const double page_w = std::ceil(right - left + 2 * margin);
  const double page_h = std::ceil(bottom - top + 2 * margin);
  if (page_w > kExportMaxSide || page_h > kExportMaxSide) {
    report.outcome = Outcome::UsageError;
    report.message =
        prefixed(prepared.input + ": the trimmed page would be " + size_text(page_w, page_h) +
                 "; --trim sizes are 1 to " + std::to_string(kExportMaxSide));
    return report;
  }
  prepared.page_width = static_cast<int>(page_w);
  prepared.page_height = static_cast<int>(page_h);
  prepared.offset_x = margin - left;
  prepared.offset_y = margin - top;
  report.outcome = Outcome::Written;
  return report;
}

}  // namespace

std::string convert_prefixed(const std::string& text) { return prefixed(text); }

bool convert_same_file(const std::string& a, const std::string& b) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (fs::exists(a, ec) && fs::exists(b, ec)) return fs::equivalent(a, b, ec);
  return fs::absolute(a, ec).lexically_normal() == fs::absolute(b, ec).lexically_normal();
}

NaturalSize document_natural_size(const RendererData& data) {
  NaturalSize size;
  if (data.kind == DocumentKind::Wmf) return wmf_natural_size(data);
  double width = 0, height = 0;
  if (document_size(data, width, height) != RenderStatus::Ok || !usable(width, height)) {
    return size;
  }
  if (data.kind == DocumentKind::Dr2d) {
    size.width = width / kDr2dUnit;
    size.height = height / kDr2dUnit;
  } else {
    size.width = width * kPointsPerInch / kCssPixelsPerInch;
    size.height = height * kPointsPerInch / kCssPixelsPerInch;
  }
  size.absolute = true;
  return size;
}

PageSize convert_page_size(const ConvertSizeOptions& o, ExportFormat format,
                           const NaturalSize& natural) {
  PageSize page;
  // The natural size in output units: points, or pixels at the DPI.
  const double unit =
      format == ExportFormat::Png ? o.dpi.value_or(kConvertDefaultDpi) / kPointsPerInch : 1;
  const bool proportions = usable(natural.width, natural.height);
  double base_w = kDefaultWidth, base_h = kDefaultHeight;
  if (proportions && natural.absolute) {
    base_w = natural.width * unit;
    base_h = natural.height * unit;
  } else if (proportions) {
    fit_inside(natural.width, natural.height, kDefaultWidth, kDefaultHeight, base_w, base_h);
  }

  double w = base_w, h = base_h;
  if (o.exact_width) {
    w = *o.exact_width;
    h = *o.exact_height;
    if (o.keep_aspect) fit_inside(base_w, base_h, w, h, w, h);
  } else if (o.width && o.height) {
    w = *o.width;
    h = *o.height;
    if (!o.stretch) fit_inside(base_w, base_h, w, h, w, h);
  } else if (o.width) {
    w = *o.width;
    h = base_h * w / base_w;
  } else if (o.height) {
    h = *o.height;
    w = base_w * h / base_h;
  } else if (o.zoom) {
    w = base_w * *o.zoom;
    h = base_h * *o.zoom;
  }

  const char* option = deciding_option(o, format);
  const double limit = kExportMaxSide;
  if (!(w < limit + 0.5 && h < limit + 0.5)) {
    if (option != nullptr) {
      page.error = "the output would be " + size_text(w, h) + " with " + option +
                   "; sizes are 1 to " + std::to_string(kExportMaxSide);
      return page;
    }
    page.warning = "its size " + size_text(w, h) + " is beyond " + std::to_string(kExportMaxSide) +
                   "; scaled down to fit";
    fit_inside(w, h, limit, limit, w, h);
  }
  // A small file must not claim gigabytes of pixels by its header alone;
  // an image that large is made only when asked for by size.
  if (option == nullptr && format == ExportFormat::Png && w * h > kNaturalPixelBudget) {
    const double scale = std::sqrt(kNaturalPixelBudget / (w * h));
    page.warning = "its size " + size_text(w, h) + " pixels is beyond " +
                   std::to_string(std::lround(kNaturalPixelBudget / 1e6)) +
                   " megapixels; scaled down (use -w or -h for more)";
    w *= scale;
    h *= scale;
  }
  // -z and -d scale both sides: one that vanishes is theirs to answer for.
  const bool scaled =
      option != nullptr && (std::string_view(option) == "-z" || std::string_view(option) == "-d");
  if (scaled && (w < 0.5 || h < 0.5)) {
    page.error = "the output would be " + size_text(w, h) + " with " + option +
                 "; sizes are 1 to " + std::to_string(kExportMaxSide);
    return page;
  }
  // A side that follows another's proportions is at least 1.
  page.width = std::max(1, static_cast<int>(std::lround(w)));
  page.height = std::max(1, static_cast<int>(std::lround(h)));
  return page;
}

ConversionReport convert_prepare(const ConvertOptions& options, ExportFormat format,
                                 const std::string& input, PreparedDrawing& prepared) {
  ConversionReport report;
  prepared.input = input;
  const std::string shown = input == "-" ? std::string("standard input") : input;
  const LoadedDocument document = load_document(input, options.load_limits);
  if (document.status != LoadStatus::Ok) {
    report.message = prefixed("cannot read " + shown + ": " + document.reason);
    return report;
  }
  if (!document_kind_is_drawn(document.kind)) {
    report.message = prefixed(shown + ": not converted (detected as " +
                              std::string(document_kind_name(document.kind)) + ")");
    return report;
  }
  RendererData& data = prepared.data;
  renderer_data_set_document(data, input, document);
  // Parsed once here for the size, the trim and every band of the picture.
  document_prepare(data);

  const PageSize page = convert_page_size(options.size, format, document_natural_size(data));
  if (!page.ok()) {
    report.outcome = Outcome::UsageError;
    report.message = prefixed(shown + ": " + page.error);
    return report;
  }
  data.width = prepared.page_width = page.width;
  data.height = prepared.page_height = page.height;
  if (!page.warning.empty()) report.message = prefixed("warning: " + shown + ": " + page.warning);
  if (options.size.trim) {
    ConversionReport trimmed = trim_to_ink(options.size, prepared);
    if (trimmed.outcome != Outcome::Written) return trimmed;
  }
  report.outcome = page.warning.empty() ? Outcome::Written : Outcome::Warned;
  return report;
}

RenderStatus convert_draw(const PreparedDrawing& prepared, const RendererData& data) {
  // Each call draws with a record of its own (a WMF playback keeps its state
  // there), over the one document prepared for all of them.
  RendererData drawing = prepared.data;
  drawing.target = data.target;
  drawing.cancel = data.cancel;
  if (!prepared.trimmed) return render_document(drawing);
  if (render_status_is_failure(prepared.recorded)) return prepared.recorded;
  // The drawing is drawn again, moved onto the trimmed page, rather than the
  // recording painted: a vector output then holds the drawing itself, and
  // cairo's SVG surface never has to keep a recording as a source (it leaks
  // those).
  CairoSaveGuard guard(data.target);
  cairo_translate(data.target, prepared.offset_x, prepared.offset_y);
  return render_document(drawing);
}

ConversionReport convert_export_report(const PreparedDrawing& prepared, const ExportResult& result,
                                       const std::string& written_to) {
  ConversionReport report;
  const std::string shown = prepared.input == "-" ? "standard input" : prepared.input;
  const DocumentKind kind = prepared.data.kind;
  if (!result.written) {
    if (result.render == RenderStatus::NotDrawable && !document_kind_is_drawn(kind)) {
      // A kind we recognise, but its renderer is not part of this build.
      report.message = prefixed(shown + ": not converted (this build does not draw " +
                                std::string(document_kind_name(kind)) + " files)");
    } else if (render_status_is_failure(result.render)) {
      std::string reason(render_status_name(result.render));
      if (kind == DocumentKind::Dr2d) {
        if (const std::string detail =
                dr2d_read_failure_message(prepared.input, prepared.data.bytes);
            !detail.empty()) {
          reason += "; " + detail;
        }
      }
      report.message = prefixed(shown + ": not converted (" +
                                std::string(document_kind_name(kind)) + ": " + reason + ")");
    } else {
      report.message = prefixed(result.message);
    }
    return report;
  }
  if (result.render == RenderStatus::Partial) {
    report.outcome = Outcome::Warned;
    report.message =
        prefixed("warning: " + shown + ": " + std::string(render_status_name(result.render)) +
                 "; wrote " + written_to);
    return report;
  }
  report.outcome = Outcome::Written;
  return report;
}

ExportResult convert_write(RendererData& data, ExportFormat format, const std::string& output,
                           std::ostream* stream_out, const ExportOptions& export_options) {
  if (stream_out == nullptr) return export_document(data, format, output, export_options);
  std::string bytes;
  ExportResult result = export_document_to_writer(
      data, format,
      [&bytes](const unsigned char* piece, std::size_t length) {
        bytes.append(reinterpret_cast<const char*>(piece), length);
        return true;
      },
      export_options);
  if (result.written) {
    stream_out->write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    stream_out->flush();
    if (!*stream_out) {
      result.written = false;
      result.message = "cannot write to standard output";
    }
  }
  return result;
}

ConversionReport convert_one(const ConvertOptions& options, ExportFormat format,
                             const std::string& input, const std::string& output,
                             std::ostream* stream_out) {
  PreparedDrawing prepared;
  const ConversionReport ready = convert_prepare(options, format, input, prepared);
  if (ready.outcome != Outcome::Written && ready.outcome != Outcome::Warned) return ready;

  // The export draws onto a page of the page's size.
  RendererData page;
  page.path = input;
  page.kind = prepared.data.kind;
  page.width = prepared.page_width;
  page.height = prepared.page_height;
  ExportOptions export_options;
  export_options.background = options.background;
  export_options.require_drawing = true;
  export_options.band_threads = options.threads;
  export_options.render = [&prepared](RendererData& target) {
    return convert_draw(prepared, target);
  };
  const ExportResult result = convert_write(page, format, output, stream_out, export_options);
  ConversionReport report = convert_export_report(
      prepared, result, stream_out != nullptr ? std::string("standard output") : output);
  // A warning of the preparation (a size scaled down) comes first.
  if (!ready.message.empty() && report.outcome != Outcome::Failed) {
    report.message = report.message.empty() ? ready.message : ready.message + "\n" + report.message;
    if (report.outcome == Outcome::Written) report.outcome = Outcome::Warned;
  }
  return report;
}
