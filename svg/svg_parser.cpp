/*
 * Drives expat to build the document. The start handler looks the element's name up in the element
 * table and pushes a frame copied from its parent's. It then lets the entry build the element,
 * reads transform, style and id, and registers the id. Skipped subtrees are only counted in
 * unlisted_depth, so their end tags pop no frame. Each callback stores its result through settle.
 * Expat's allocations consult the document set by an SvgExpatAllocationScope on the same thread.
 */
#include "svg/svg_parser.h"

#include <expat.h>

#include <cstdlib>
#include <new>

#include "svg/svg_attributes.h"
#include "svg/svg_document.h"
#include "svg/svg_element.h"
#include "svg/svg_elements_table.h"

void SvgExpatFree::operator()(XML_ParserStruct* parser) const { XML_ParserFree(parser); }

namespace {

// Null means no limit applies; being thread-local, each thread parsing its own document sees only
// its own.
thread_local SvgDocument* expat_allocating_document = nullptr;

void* expat_malloc(size_t size) {
  SvgDocument* document = expat_allocating_document;
  // A null return makes expat report an out-of-memory error, so a document past its allocation
  // limit stops the parse.
  if (document != nullptr && !svg_document_may_allocate(*document)) return nullptr;
  return std::malloc(size);
}

void* expat_realloc(void* block, size_t size) {
  SvgDocument* document = expat_allocating_document;
  if (document != nullptr && !svg_document_may_allocate(*document)) return nullptr;
  return std::realloc(block, size);
}

void expat_free(void* block) { std::free(block); }

const XML_Memory_Handling_Suite kExpatMemory = {expat_malloc, expat_realloc, expat_free};

SvgStatus settle(SvgParser& parser, SvgStatus status) {
  // parser.status holds only the latest callback's result, and end_element resets it to Ok, so
  // allocation_failed is the lasting record.
  if (status == SvgStatus::OutOfMemory) parser.document->allocation_failed = true;
  parser.status = status;
  return status;
}

// The style of `element`: what it had (the root's defaults) with its style
// attributes read over it, shared through the document's pool.
SvgStatus read_style(SvgParser& parser, SvgElement& element, const SvgAttributes& attributes) {
  // Without style attributes the element keeps the style it already shares and no copy is made.
  if (!attributes.may_style()) return SvgStatus::Ok;
  SvgDocument& document = *parser.document;
  SvgStyle& style = parser.style;
  style = element.style.values();
  style.document = &document;
  // reading_style points at the scratch style only while attributes are read; on_start also clears
  // it after a bad_alloc.
  parser.reading_style = &style;
  SvgStatus status = SvgStyle::read_attributes(style, attributes);
  parser.reading_style = nullptr;
  // What was read before a failure stays, as it would in place.
  const SvgStyle* shared = document.styles.intern(style, &document);
  // A failed intern reports OutOfMemory even when reading had already failed, and the element
  // keeps its previous style.
  if (shared == nullptr) return SvgStatus::OutOfMemory;
  element.style.share(shared);
  return status;
}

// The common attributes: transform, style, id, then what the kind reads after them.
SvgStatus read_common_attributes(SvgParser& parser, const SvgElementEntry& entry,
                                 SvgElement& element, const SvgAttributes& attributes) {
  if (const char* transform = attributes.get(SvgAttributeName::Transform)) {
    SvgMatrix matrix;
    SvgStatus status = matrix.parse(transform);
    // The items before a malformed one stay, as they would in place.
    SvgStatus kept = SvgElement::set_transform(element, matrix);
    // A failure to store the matrix wins over the parse status; either one ends reading, so style,
    // id and read_after are skipped.
    if (kept != SvgStatus::Ok) return kept;
    if (status != SvgStatus::Ok) return status;
  }
  SvgStatus status = read_style(parser, element, attributes);
  if (status != SvgStatus::Ok) return status;
  if (const char* id = attributes.get(SvgAttributeName::Id)) {
    status = SvgElement::set_id(element, id);
    if (status != SvgStatus::Ok) return status;
  }
  if (entry.read_after != nullptr) return entry.read_after(parser, element, attributes);
  return SvgStatus::Ok;
}

void start_element(SvgParser& parser, const char* name, const char** pairs) {
  parser.character_in_run = false;
  if (parser.unlisted_depth > 0) {
    ++parser.unlisted_depth;
    return;
  }
  const SvgElementEntry* entry = svg_element_entry_find(name);
  // Unlisted, not read yet, or nested too deep: skipped with the whole subtree.
  if (entry == nullptr || entry->parse == nullptr || parser.frames.size() >= kSvgMaxDepth) {
    ++parser.unlisted_depth;
    return;
  }
  if (!svg_document_may_allocate(*parser.document)) {
    ++parser.unlisted_depth;  // keeps the end tags balanced
    settle(parser, SvgStatus::OutOfMemory);
    return;
  }
  // The child starts from its parent's frame, so whatever the frame carries is inherited; the root
  // starts from a default frame.
  SvgParseFrame frame = parser.frames.empty() ? SvgParseFrame{} : parser.frames.back();
  frame.entry = entry;
  try {
    parser.frames.push_back(frame);
  } catch (const std::bad_alloc&) {
    ++parser.unlisted_depth;
    settle(parser, SvgStatus::OutOfMemory);
    return;
  }

  SvgAttributes attributes = parser.attribute_index.index(pairs);
  SvgElement* built = nullptr;
  parser.skip_subtree = false;
  SvgStatus status = entry->parse(parser, parser.frames.back(), attributes, &built);
  // The entry asked for its subtree to be skipped: its frame goes, and its end tag is counted
  // through unlisted_depth instead.
  if (parser.skip_subtree) {
    parser.skip_subtree = false;
    parser.frames.pop_back();
    ++parser.unlisted_depth;
    settle(parser, SvgStatus::Ok);
    return;
  }
  if (status == SvgStatus::NothingBuilt) status = SvgStatus::Ok;
  // On failure, or when nothing was built, the frame stays pushed so the matching end_element
  // still pops it.
  if (status != SvgStatus::Ok || built == nullptr) {
    settle(parser, status);
    return;
  }
  parser.current = built;
  status = read_common_attributes(parser, *entry, *built, attributes);
  parser.current = nullptr;
  // The flag keeps the element from being counted more than once through svg_pending_adjust.
  if (built->style.values().pending != 0 && !built->pending_paint) {
    built->pending_paint = true;
    svg_pending_adjust(*built, +1);
  }
  if (status == SvgStatus::Ok && built->id != nullptr) {
    status = SvgIdTable::insert(parser.document->ids, built->id_text(), built);
  }
  settle(parser, status);
}

void end_element(SvgParser& parser) {
  parser.character_in_run = false;
  if (parser.unlisted_depth > 0) {
    --parser.unlisted_depth;
    return;
  }
  if (!parser.frames.empty()) parser.frames.pop_back();
  parser.status = SvgStatus::Ok;
}

}  // namespace

// Drops line feeds and turns each run of spaces and tabs into one space; other characters,
// carriage returns included, are kept. in_run carries across calls, so a run split between chunks
// still gives one space, and tags reset it. Example: "a \n\t b" gives "a b".
void svg_normalise_character_data(std::string_view text, std::string& out, bool& in_run) {
  out.clear();
  for (char c : text) {
    if (c == '\n') continue;
    if (c == ' ' || c == '\t') {
      if (!in_run) out.push_back(' ');
      in_run = true;
      continue;
    }
    in_run = false;
    out.push_back(c);
  }
}

namespace {

void character_data(SvgParser& parser, const char* bytes, int length) {
  if (parser.frames.empty()) return;
  SvgParseFrame& frame = parser.frames.back();
  // Text reaches only elements whose entry takes character data, normalised into the parser's
  // reusable scratch string.
  if (frame.entry == nullptr || frame.entry->character_data == nullptr) return;
  svg_normalise_character_data(std::string_view(bytes, static_cast<size_t>(length)),
                               parser.character_scratch, parser.character_in_run);
  settle(parser, frame.entry->character_data(parser, frame, parser.character_scratch));
}

// The handlers run inside expat's C code, which no exception may cross.
void XMLCALL on_start(void* user_data, const XML_Char* name, const XML_Char** pairs) {
  SvgParser& parser = *static_cast<SvgParser*>(user_data);
  try {
    start_element(parser, name, pairs);
  } catch (const std::bad_alloc&) {
    // The pointers to the element and style being read are cleared so they do not outlive the
    // failed call.
    parser.current = nullptr;
    parser.reading_style = nullptr;
    settle(parser, SvgStatus::OutOfMemory);
  }
}

void XMLCALL on_end(void* user_data, const XML_Char*) {
  end_element(*static_cast<SvgParser*>(user_data));
}

void XMLCALL on_character_data(void* user_data, const XML_Char* bytes, int length) {
  SvgParser& parser = *static_cast<SvgParser*>(user_data);
  try {
    character_data(parser, bytes, length);
  } catch (const std::bad_alloc&) {
    settle(parser, SvgStatus::OutOfMemory);
  }
}

}  // namespace

// Scopes nest: each saves the previous document, and its destructor restores it.
SvgExpatAllocationScope::SvgExpatAllocationScope(SvgDocument& document)
    : previous_(expat_allocating_document) {
  expat_allocating_document = &document;
}

SvgExpatAllocationScope::~SvgExpatAllocationScope() { expat_allocating_document = previous_; }

SvgStatus svg_parser_start(SvgParser& parser) {
  // No encoding override and no namespace processing, as XML_ParserCreate;
  // the memory functions only add the test hook.
  SvgExpatAllocationScope scope(*parser.document);
  // Created inside the scope, so the document's allocation limit applies to the parser's own
  // creation too.
  parser.expat.reset(XML_ParserCreate_MM(nullptr, &kExpatMemory, nullptr));
  if (!parser.expat) return SvgStatus::OutOfMemory;
  XML_SetUserData(parser.expat.get(), &parser);
  XML_SetStartElementHandler(parser.expat.get(), on_start);
  XML_SetEndElementHandler(parser.expat.get(), on_end);
  XML_SetCharacterDataHandler(parser.expat.get(), on_character_data);
  return SvgStatus::Ok;
}
