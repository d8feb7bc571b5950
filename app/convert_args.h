#pragma once
// plotmira-convert's command line: the options, their parsing and checks,
// and the usage text. Nothing here touches a file.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/document_load.h"
#include "app/export.h"
#include "app/thread_budget.h"

enum class ConvertMode { Single, Batch, Pages, Kind, Help, Version };

// How big the output is. Without any of these it is the document's own size.
struct ConvertSizeOptions {
  std::optional<int> width;    // -w: output width; the height follows unless -h
  std::optional<int> height;   // -h
  std::optional<double> zoom;  // -z: a factor on the natural size
  std::optional<double> dpi;   // -d: PNG pixels per inch (kConvertDefaultDpi when absent)
  std::optional<int> exact_width, exact_height;  // -s WIDTHxHEIGHT: stretched to exactly that
  bool keep_aspect = false;                      // with -s: fitted inside it instead
  bool stretch = false;                          // with -w and -h: stretched to exactly that
  std::optional<double> trim;                    // --trim: the page is the ink box plus this margin
};

inline constexpr double kConvertDefaultDpi = 96;

struct ConvertOptions {
  ConvertMode mode = ConvertMode::Single;
  std::optional<ExportFormat> format;  // from -f, or from OUTPUT's name
  ConvertSizeOptions size;
  std::optional<ExportColor> background;
  bool quiet = false;
  unsigned jobs = 0;  // -j: threads at most (batch workers and PNG bands); 0 for one per core
  std::string output_dir;
  std::vector<std::string> inputs;  // "-" is standard input
  std::string output;               // single and pages mode; "-" for standard output
  LoadLimits load_limits;           // how long a FIFO may keep us waiting
  // The threads of this run (jobs of them), set by convert_run and shared
  // by batch workers and the bands of PNG pictures; one thread when null.
  ThreadBudget* threads = nullptr;
};

struct ConvertArgs {
  bool ok = false;
  std::string error;  // what is wrong with the command line, when !ok
  ConvertOptions options;
};

// `args` without the program name.
ConvertArgs convert_parse_args(const std::vector<std::string>& args);

// "WIDTHxHEIGHT", each side 1 to kExportMaxSide.
bool convert_parse_size(std::string_view text, int& width, int& height);
// An SVG colour keyword, "#rgb" or "#rrggbb"; opaque.
bool convert_parse_color(std::string_view text, ExportColor& color);

std::string_view convert_usage();
