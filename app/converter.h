#pragma once
// plotmira-convert: the headless converter. The command line is parsed into
// ConvertOptions (app/convert_args.h); convert_run carries them out, one
// conversion at a time (app/convert_one.h), as a batch (app/convert_batch.h)
// or as pages of one PDF (app/convert_pages.h). Nothing here uses globals,
// so that tests can drive it with their own streams.

#include <string>
#include <vector>

#include "app/convert_args.h"
#include "app/convert_one.h"

// Exit status: 0 when every output was written (perhaps with warnings), 1
// when an input could not be converted, 2 for a usage error.
int convert_run(const ConvertOptions& options, ConvertIo& io);
// Parses and runs; prints the usage text on a usage error.
int convert_main(const std::vector<std::string>& args, ConvertIo& io);
