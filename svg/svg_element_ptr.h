#pragma once
// Ownership of elements, which their document makes and takes back (see
// SvgElement::create).

#include <memory>

struct SvgElement;

// Releases an element, and with it its subtree, to its document.
struct SvgElementRelease {
  void operator()(SvgElement* element) const;
};

// Owns an element and its subtree.
using SvgElementPtr = std::unique_ptr<SvgElement, SvgElementRelease>;
