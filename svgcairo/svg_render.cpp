// The SVG renderer entry: parse the document, measure it, fit it to the
// target and draw it through the cairo engine.

#include "svgcairo/svg_render.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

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

// An inflated document larger than this is refused: a small gzip file can
// expand without bound.
constexpr uint64_t kMaxInflatedBytes = uint64_t{1} << 30;

// Parses loaded bytes, inflating gzip on the way in pieces, so the inflated
// text is never held whole.
SvgStatus parse_bytes(SvgDocument& document, const std::vector<uint8_t>& bytes) {
  const bool gzip = bytes.size() >= 2 && bytes[0] == 0x1F && bytes[1] == 0x8B;
  if (!gzip) return SvgDocument::parse_buffer(document, bytes.data(), bytes.size());
  z_stream stream{};
  if (inflateInit2(&stream, 15 + 16) != Z_OK) return SvgStatus::OutOfMemory;
  std::unique_ptr<z_stream, int (*)(z_stream*)> guard(&stream, inflateEnd);
  SvgStatus status = SvgDocument::parse_chunk_begin(document);
  if (status != SvgStatus::Ok) return status;
  stream.next_in = const_cast<Bytef*>(bytes.data());
  size_t left = bytes.size();
  std::vector<unsigned char> out(64 * 1024);
  uint64_t total = 0;
  SvgStatus read = SvgStatus::Ok;
  while (true) {
    if (stream.avail_in == 0 && left > 0) {
      const size_t piece = std::min<size_t>(left, 1u << 30);
      stream.avail_in = static_cast<uInt>(piece);
      left -= piece;
    }
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = inflate(&stream, Z_NO_FLUSH);
    const size_t produced = out.size() - stream.avail_out;
    total += produced;
    if (produced > 0) SvgDocument::parse_chunk(document, out.data(), produced);
    if (total > kMaxInflatedBytes) {
      read = SvgStatus::OutOfMemory;
      break;
    }
    if (result == Z_STREAM_END) {
      // Concatenated gzip members continue the same text.
      if (stream.avail_in == 0 && left == 0) break;
      if (inflateReset(&stream) != Z_OK) break;
      continue;
    }
    if (result == Z_BUF_ERROR && stream.avail_in == 0 && left == 0) {
      read = SvgStatus::Malformed;  // truncated: what arrived is drawn
      break;
    }
    if (result != Z_OK && result != Z_BUF_ERROR) {
      read = SvgStatus::Malformed;
      break;
    }
  }
  const SvgStatus parsed = SvgDocument::parse_chunk_end(document);
  return read != SvgStatus::Ok ? read : parsed;
}

// Parses the record's document (its loaded bytes, else its path); Ok or
// Partial leave a root to draw.
RenderStatus load(const RendererData& data, std::unique_ptr<SvgDocument>& document) {
  if (SvgDocument::create(&document) != SvgStatus::Ok) return RenderStatus::NoMemory;
  SvgStatus status;
  if (data.bytes) {
    status = parse_bytes(*document, *data.bytes);
    document->base_directory = data.base_directory;
  } else {
    status = SvgDocument::parse_file(*document, data.path);
    if (!data.base_directory.empty()) document->base_directory = data.base_directory;
  }
  const RenderStatus parsed = parse_status(status);
  if (document->root == nullptr) {
    return parsed == RenderStatus::Partial || parsed == RenderStatus::Ok ? RenderStatus::NotDrawable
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
  std::shared_ptr<const SvgDocument> document;
  RenderStatus loaded = RenderStatus::Ok;
  if (data.svg_document && path == data.path) {
    document = data.svg_document;
    loaded = data.parsed_status;
  } else {
    std::unique_ptr<SvgDocument> parsed;
    RendererData source;
    source.path = path;
    source.bytes = path == data.path ? data.bytes : nullptr;
    source.base_directory = data.base_directory;
    loaded = load(source, parsed);
    document = std::move(parsed);
  }
  if (document == nullptr || document->root == nullptr) return loaded;

  double doc_w = 0.0, doc_h = 0.0;
  svg_measure_document(*document, doc_w, doc_h);
  // A document without area draws nothing (SVG: a zero width or height
  // disables rendering); the target is left as it is.
  if (!usable_size(doc_w) || !usable_size(doc_h) || data.width <= 0 || data.height <= 0) {
    return loaded;
  }

  cairo_t* cr = data.target;
  cairo_matrix_t fit;
  cairo_get_matrix(cr, &fit);
  cairo_matrix_scale(&fit, data.width / doc_w, data.height / doc_h);
  if (!svg_cairo_matrix_usable(fit)) return loaded;  // a scale cairo would refuse

  SvgCairoRenderer engine(document.get(), data.cancel);
  engine.set_viewport_size(doc_w, doc_h);
  cairo_save(cr);
  cairo_set_matrix(cr, &fit);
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

RenderStatus svg_prepare(RendererData& data) {
  data.svg_document.reset();
  std::unique_ptr<SvgDocument> document;
  data.parsed_status = load(data, document);
  if (document != nullptr && document->root != nullptr) data.svg_document = std::move(document);
  return data.parsed_status;
}

RenderStatus svg_document_size(const std::string& path, double& width, double& height) {
  RendererData data;
  data.path = path;
  return svg_document_size(data, width, height);
}

RenderStatus svg_document_size(const RendererData& data, double& width, double& height) {
  width = height = 0.0;
  if (data.svg_document) {
    svg_measure_document(*data.svg_document, width, height);
    return RenderStatus::Ok;
  }
  std::unique_ptr<SvgDocument> document;
  const RenderStatus loaded = load(data, document);
  if (document == nullptr || document->root == nullptr) return loaded;
  svg_measure_document(*document, width, height);
  return RenderStatus::Ok;
}
