// Feeds arbitrary bytes to the SVG document parser, then renders the tree
// into a recording engine that also draws pattern content the way a real
// engine does, and checks that every opened state was closed. Also checks
// that feeding the same bytes in two chunks builds the same tree.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "svg/svg_document.h"
#include "tests/svg/recording_engine.h"
#include "tests/svg/svg_tree_dump.h"

namespace {

// Keeps only the nesting of the calls, not their text, so that large trees
// stay quick; draws pattern content when a pattern paint is set.
class FuzzEngine : public RecordingEngine {
 public:
  int64_t depth = 0;
  bool unbalanced = false;
  int pattern_renders = 0;

  SvgStatus group_begin(double opacity) override {
    return begin(RecordingEngine::group_begin(opacity));
  }
  SvgStatus element_begin() override { return begin(RecordingEngine::element_begin()); }
  SvgStatus group_end(double opacity) override { return end(RecordingEngine::group_end(opacity)); }
  SvgStatus element_end() override { return end(RecordingEngine::element_end()); }
  SvgStatus style_fill_paint(const SvgPaint* paint) override {
    SvgStatus status = RecordingEngine::style_fill_paint(paint);
    // A few tiles per run: the guards are what is tested, not the volume.
    if (paint->type == SvgPaintType::Pattern && pattern_renders < 50) {
      ++pattern_renders;
      const SvgPattern* pattern = SvgElement::pattern(*paint->pattern);
      if (pattern == nullptr || !pattern->content) std::abort();
      int64_t before = depth;
      SvgElement::render(*pattern->content, *this);
      if (depth != before) unbalanced = true;
    }
    return status;
  }

 private:
  SvgStatus begin(SvgStatus status) {
    ++depth;
    if (calls.size() > 4096) calls.clear();
    return status;
  }
  SvgStatus end(SvgStatus status) {
    if (--depth < 0) unbalanced = true;
    return status;
  }
};

void render_tree(const SvgDocument& document, bool cancel) {
  FuzzEngine engine;
  // Some runs stop the walk at the first drawing call, as a viewer does.
  if (cancel) {
    engine.fail_slot("draw_rect", SvgStatus::Cancelled);
    engine.fail_slot("draw_path", SvgStatus::Cancelled);
  }
  SvgDocument::render(document, engine);
  if (engine.unbalanced || engine.depth != 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::unique_ptr<SvgDocument> whole;
  if (SvgDocument::create(&whole) != SvgStatus::Ok) return 0;
  // Keep each run small, so that a use chain that hits the limits still
  // parses and dumps twice well inside the fuzzer's time limit; the logic
  // is the same at any limit.
  whole->element_limit = 20000;
  whole->copy_byte_limit = 1u << 20;
  // Image references lead nowhere: the input must not read the fuzzer's files.
  whole->base_directory = "/nonexistent/plotmira-fuzz";
  SvgStatus status = SvgDocument::parse_buffer(*whole, data, size);
  render_tree(*whole, size > 0 && (data[size - 1] & 1) != 0);

  std::unique_ptr<SvgDocument> split;
  if (SvgDocument::create(&split) != SvgStatus::Ok) return 0;
  split->element_limit = whole->element_limit;
  split->copy_byte_limit = whole->copy_byte_limit;
  size_t cut = size == 0 ? 0 : data[0] % size;
  SvgDocument::parse_chunk_begin(*split);
  SvgDocument::parse_chunk(*split, data, cut);
  SvgDocument::parse_chunk(*split, data + cut, size - cut);
  SvgStatus split_status = SvgDocument::parse_chunk_end(*split);
  if (split_status != status || dump_tree(*split) != dump_tree(*whole)) std::abort();
  return 0;
}
