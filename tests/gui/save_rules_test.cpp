// A save never replaces the drawing on show.
#include "gui/save_rules.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// Each case expects the shown file's base name with only its last extension swapped for the
// format's, so "archive.tar.svgz" keeps ".tar". Saving an SVG as SVG gets " copy" appended so the
// proposal never equals the shown file. An empty shown path falls back to "drawing".
TEST(SaveRulesTest, ProposesTheDrawingsNameWithTheFormatsExtension) {
  struct Case {
    const char* shown;
    ExportFormat format;
    const char* proposed;
  } cases[] = {
      {"/d/van.wmf", ExportFormat::Png, "van.png"},
      {"/d/van.wmf", ExportFormat::Pdf, "van.pdf"},
      {"/d/map.dr2d", ExportFormat::Eps, "map.eps"},
      {"/d/icon.svg", ExportFormat::Svg, "icon copy.svg"},  // never its own name
      {"/d/archive.tar.svgz", ExportFormat::Svg, "archive.tar.svg"},
      {"/d/noext", ExportFormat::Svg, "noext.svg"},
      {"", ExportFormat::Png, "drawing.png"},
  };
  // Streaming the shown path names the failing case in the report.
  for (const Case& c : cases)
    EXPECT_EQ(save_proposed_name(c.shown, c.format), c.proposed) << c.shown;
}

TEST(SaveRulesTest, RefusesTheShownFileByAnyName) {
  // The process id in the directory name keeps concurrent test runs from sharing files.
  fs::path dir = fs::temp_directory_path() / ("plotmira_save_rules_" + std::to_string(getpid()));
  fs::create_directories(dir);
  std::ofstream(dir / "van.wmf") << "x";
  // The symlink gives a second name for the same shown file.
  fs::create_symlink(dir / "van.wmf", dir / "link.wmf");
  std::string shown = (dir / "van.wmf").string();
  EXPECT_NE(save_refusal(shown, shown), "");
  // A non-empty refusal means the save is refused. The "." spelling and the symlink must both be
  // caught, so the check cannot be a plain string comparison of paths.
  EXPECT_NE(save_refusal((dir / "." / "van.wmf").string(), shown), "");
  EXPECT_NE(save_refusal((dir / "link.wmf").string(), shown), "");
  // A name that does not exist yet, or an empty shown path, gets no refusal.
  EXPECT_EQ(save_refusal((dir / "van.png").string(), shown), "");
  EXPECT_EQ(save_refusal((dir / "van.png").string(), ""), "");
  fs::remove_all(dir);
}

}  // namespace
