#pragma once
// Text: a "text" element (a container with the group record; x and y give
// the start) holds its text chunks in document order. Every run of character
// data becomes part of exactly one chunk: runs directly inside "text" go to
// implicit chunks, each "tspan" makes a chunk with its own style, and text
// that follows a nested "tspan" inside an outer one goes to a continuation
// chunk. A chunk's parent is the chunk of the enclosing "tspan", or the text
// element; drawing a chunk opens the states of that chain first, so each run
// is drawn with the style of the element that holds it.

#include <cstddef>
#include <string>
#include <string_view>

#include "svg/svg_status.h"

class RenderEngine;
struct SvgElement;
struct SvgParser;
struct SvgParseFrame;

struct SvgTextChunk {
  std::string text;       // UTF-8, normalised; may be empty
  bool implicit = false;  // made from character data directly inside "text"

  size_t length() const { return text.size(); }
};

struct SvgText {
  // At a "tspan" start tag: a new chunk in the frame's text, which becomes the
  // frame's chunk (*built). Malformed outside "text".
  static SvgStatus begin_chunk(SvgParser& parser, SvgParseFrame& frame, SvgElement** built);
  // Character data directly inside "text".
  static SvgStatus text_data(SvgParser& parser, SvgParseFrame& frame, std::string_view text);
  // Character data inside "tspan".
  static SvgStatus chunk_data(SvgParser& parser, SvgParseFrame& frame, std::string_view text);
  // Draws the chunks of a Text element (anchor applied).
  static SvgStatus draw(const SvgElement& text, RenderEngine& engine);
};
