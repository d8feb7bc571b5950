#pragma once
// Batch mode of plotmira-convert: every input converted into one directory
// by a pool of workers, with a progress line on a terminal.

#include "app/convert_args.h"
#include "app/convert_one.h"

// Exit status as convert_run's.
int convert_batch(const ConvertOptions& options, ConvertIo& io);
