#pragma once
// Page mode of plotmira-convert: one PDF with a page per input, each page of
// its input's size, in the order given.

#include "app/convert_args.h"
#include "app/convert_one.h"

// Exit status as convert_run's: nothing is written unless every input draws.
int convert_pages(const ConvertOptions& options, ConvertIo& io);
