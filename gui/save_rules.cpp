/*
 * Proposes the file name that the save dialog offers, and refuses a save whose output is the
 * drawing currently on show.
 */
#include "gui/save_rules.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

std::string save_proposed_name(const std::string& shown_path, ExportFormat format) {
  std::string stem = fs::path(shown_path).stem().string();
  if (stem.empty() || stem == "." || stem == "..") stem = "drawing";
  std::string name = stem + "." + std::string(export_format_name(format));
  // An SVG saved as SVG: the proposal must still differ from the drawing.
  if (name == fs::path(shown_path).filename().string())
    name = stem + " copy." + name.substr(stem.size() + 1);
  return name;
}

std::string save_refusal(const std::string& output_path, const std::string& shown_path) {
  if (shown_path.empty()) return {};
  std::error_code ec;
  // With the error_code overload, a path that cannot be compared, such as an output that does not
  // exist yet, gives false instead of throwing, so that save is allowed.
  bool same = output_path == shown_path || fs::equivalent(output_path, shown_path, ec);
  if (!same) return {};
  return "it is the drawing on show; choose another name";
}
