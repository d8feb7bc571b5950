#include "svg/svg_text.h"

#include <new>
#include <vector>

#include "svg/render_engine.h"
#include "svg/svg_document.h"
#include "svg/svg_element.h"
#include "svg/svg_parser.h"

namespace {

// A new chunk at the end of the frame's text element; `owner` is the chunk
// of the enclosing "tspan", or the text element itself.
SvgStatus add_chunk(SvgParser& parser, SvgParseFrame& frame, SvgElement& owner, bool implicit,
                    SvgElement** out) {
  SvgElementPtr chunk;
  SvgStatus status =
      SvgElement::create(*parser.document, SvgElementKind::TextChunk, &owner, &chunk);
  if (status != SvgStatus::Ok) return status;
  chunk->text_chunk()->implicit = implicit;
  SvgElement* placed = chunk.get();
  status = SvgElement::append(*frame.text, std::move(chunk));
  if (status != SvgStatus::Ok) return status;
  frame.chunk = placed;
  *out = placed;
  return SvgStatus::Ok;
}

bool is_last_chunk(const SvgParseFrame& frame) {
  const auto& chunks = frame.text->group()->children;
  return frame.chunk != nullptr && !chunks.empty() && chunks.back().get() == frame.chunk;
}

SvgStatus append_text(SvgParser& parser, SvgElement& chunk, std::string_view text) {
  if (!svg_document_may_allocate(*parser.document)) return SvgStatus::OutOfMemory;
  try {
    chunk.text_chunk()->text.append(text);
  } catch (const std::bad_alloc&) {
    return SvgStatus::OutOfMemory;
  }
  return SvgStatus::Ok;
}

SvgStatus open_state(const SvgElement& e, RenderEngine& engine) {
  SvgStatus status = engine.element_begin();
  if (status != SvgStatus::Ok) return status;
  const SvgMatrix m = e.transform;
  status = engine.transform_concat(m.a, m.b, m.c, m.d, m.e, m.f);
  if (status != SvgStatus::Ok) return status;
  return SvgStyle::apply_to_engine(e.style, engine);
}

// Draws chunks in document order, each inside the states of the "tspan"
// chunks that enclose it. Chunks of one "tspan" follow each other, so the
// enclosing states stay open from one chunk to the next and each opens once:
// the work grows with the number of chunks, not with their depth.
class ChunkWalk {
 public:
  explicit ChunkWalk(RenderEngine& engine) : engine_(engine) {}
  ~ChunkWalk() { close_to(0); }
  ChunkWalk(const ChunkWalk&) = delete;
  ChunkWalk& operator=(const ChunkWalk&) = delete;

  // Opens what encloses `chunk` and the chunk itself, runs `draw`, closes the
  // chunk. A failure closes every state and is returned.
  template <typename Draw>
  SvgStatus run(const SvgElement& chunk, Draw draw) {
    SvgStatus status = enter_enclosing(chunk);
    if (status == SvgStatus::Ok) {
      status = open_state(chunk, engine_);
      SvgStatus closing = SvgStatus::Ok;
      if (status == SvgStatus::Ok) status = draw(chunk.text_chunk()->text);
      closing = engine_.element_end();  // a failed begin is closed too
      if (status == SvgStatus::Ok) status = closing;
    }
    if (status != SvgStatus::Ok) close_to(0);
    return status;
  }

  SvgStatus finish() { return close_to(0); }

 private:
  // The position of `e` in the open chain, or -1.
  int64_t open_position(const SvgElement& e) const {
    if (open_.empty()) return -1;
    int64_t position = int64_t{e.depth} - int64_t{open_.front()->depth};
    if (position < 0 || position >= static_cast<int64_t>(open_.size())) return -1;
    return open_[static_cast<size_t>(position)] == &e ? position : -1;
  }

  SvgStatus enter_enclosing(const SvgElement& chunk) {
    // The enclosing chunks not open yet, innermost first, up to one that is.
    std::vector<const SvgElement*> missing;
    int64_t keep = 0;
    try {
      for (const SvgElement* e = chunk.parent; e != nullptr && e->kind == SvgElementKind::TextChunk;
           e = e->parent) {
        int64_t position = open_position(*e);
        if (position >= 0) {
          keep = position + 1;
          break;
        }
        missing.push_back(e);
      }
      open_.reserve(static_cast<size_t>(keep) + missing.size());
    } catch (const std::bad_alloc&) {
      return SvgStatus::OutOfMemory;
    }
    SvgStatus status = close_to(static_cast<size_t>(keep));
    if (status != SvgStatus::Ok) return status;
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
      open_.push_back(*it);
      status = open_state(**it, engine_);
      if (status != SvgStatus::Ok) return status;
    }
    return SvgStatus::Ok;
  }

  SvgStatus close_to(size_t size) {
    SvgStatus status = SvgStatus::Ok;
    while (open_.size() > size) {
      open_.pop_back();
      SvgStatus closing = engine_.element_end();
      if (status == SvgStatus::Ok) status = closing;
    }
    return status;
  }

  RenderEngine& engine_;
  std::vector<const SvgElement*> open_;  // outermost first
};

}  // namespace

SvgStatus SvgText::begin_chunk(SvgParser& parser, SvgParseFrame& frame, SvgElement** built) {
  if (frame.text == nullptr) return SvgStatus::Malformed;
  SvgElement& owner = frame.span != nullptr ? *frame.span : *frame.text;
  SvgStatus status = add_chunk(parser, frame, owner, false, built);
  if (status == SvgStatus::Ok) frame.span = *built;
  return status;
}

SvgStatus SvgText::text_data(SvgParser& parser, SvgParseFrame& frame, std::string_view text) {
  if (frame.text == nullptr) return SvgStatus::Malformed;
  if (text.empty()) return SvgStatus::Ok;
  // Text after a "tspan" starts a new chunk, so every run keeps its place.
  if (!is_last_chunk(frame) || !frame.chunk->text_chunk()->implicit) {
    SvgElement* chunk = nullptr;
    SvgStatus status = add_chunk(parser, frame, *frame.text, true, &chunk);
    if (status != SvgStatus::Ok) return status;
  }
  return append_text(parser, *frame.chunk, text);
}

SvgStatus SvgText::chunk_data(SvgParser& parser, SvgParseFrame& frame, std::string_view text) {
  if (frame.text == nullptr || frame.span == nullptr || frame.chunk == nullptr) {
    return SvgStatus::Malformed;
  }
  if (text.empty()) return SvgStatus::Ok;
  // Text after a nested "tspan" continues in a chunk of its own that is
  // drawn inside this "tspan"'s state.
  if (!is_last_chunk(frame)) {
    SvgElement* chunk = nullptr;
    SvgStatus status = add_chunk(parser, frame, *frame.span, false, &chunk);
    if (status != SvgStatus::Ok) return status;
  }
  return append_text(parser, *frame.chunk, text);
}

SvgStatus SvgText::draw(const SvgElement& text, RenderEngine& engine) {
  const SvgGroup* group = text.group();
  if (group == nullptr) return SvgStatus::NothingBuilt;
  double x = 0.0;
  double y = 0.0;
  SvgStatus status = engine.position_resolve(&group->x, &group->y, &x, &y);
  if (status != SvgStatus::Ok) return status;
  int anchor = 0;
  status = engine.text_anchor_query(&anchor);
  if (status != SvgStatus::Ok) return status;
  if (anchor == 1 || anchor == 2) {
    double sum_x = 0.0;
    double sum_y = 0.0;
    ChunkWalk walk(engine);
    for (const auto& chunk : group->children) {
      if (chunk->text_chunk() == nullptr) continue;
      status = walk.run(*chunk, [&](const std::string& run) {
        double dx = 0.0;
        double dy = 0.0;
        SvgStatus measured = engine.text_measure(run, &dx, &dy);
        sum_x += dx;
        sum_y += dy;
        return measured;
      });
      if (status != SvgStatus::Ok) return status;
    }
    status = walk.finish();
    if (status != SvgStatus::Ok) return status;
    double share = anchor == 1 ? 0.5 : 1.0;
    x -= sum_x * share;
    y -= sum_y * share;
  }
  ChunkWalk walk(engine);
  for (const auto& chunk : group->children) {
    if (chunk->text_chunk() == nullptr) continue;
    status = walk.run(*chunk, [&](const std::string& run) {
      SvgStatus drawn = engine.draw_text(run, x, y);
      if (drawn != SvgStatus::Ok) return drawn;
      double dx = 0.0;
      double dy = 0.0;
      drawn = engine.text_measure(run, &dx, &dy);
      x += dx;
      y += dy;
      return drawn;
    });
    if (status != SvgStatus::Ok) return status;
  }
  return walk.finish();
}
