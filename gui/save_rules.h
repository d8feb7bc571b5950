#pragma once
// What the save dialog proposes, and which outputs a save refuses. Free of
// the toolkit so that it can be tested alone.

#include <string>

#include "app/export.h"

// The shown drawing's base name with the format's extension ("van.wmf" as
// PNG: "van.png"); "drawing.<ext>" when nothing is shown. Never the
// drawing's own name, so that accepting the proposal cannot replace it.
std::string save_proposed_name(const std::string& shown_path, ExportFormat format);

// Why saving to output_path is refused, or "" when it may go ahead: the
// output is the file on show (by any name or link to it).
std::string save_refusal(const std::string& output_path, const std::string& shown_path);
