/*
 * Checks the one-line status text built from a ViewStatusInput. It covers an opened file, a
 * drawing still in progress, a partial drawing, read failures and files that cannot be drawn. Each
 * table case pairs an input with the exact text expected. A separate case shows that an empty
 * input invites the user to open a file.
 */
#include "gui/view_status.h"

#include <gtest/gtest.h>

namespace {

struct StatusCase {
  ViewStatusInput input;
  const char* text;
};

TEST(ViewStatusTest, SaysWhatIsShownOrWhyNothingIs) {
  // Across the cases, the file's base name always leads the text. The kind is added in parentheses
  // only for drawable kinds. When the fifth field is false, the last field's message replaces
  // "cannot read file" if it is non-empty. A Rejected kind with that field true reads as XML that
  // is not SVG.
  const StatusCase cases[] = {
      {{"/d/a.wmf", DocumentKind::Wmf, false, RenderStatus::Ok, true, ""}, "a.wmf (Wmf)"},
      {{"/d/a.wmf", DocumentKind::Wmf, true, RenderStatus::Ok, true, ""}, "Drawing a.wmf (Wmf)..."},
      {{"/d/a.wmf", DocumentKind::Wmf, false, RenderStatus::Partial, true, ""},
       "a.wmf (Wmf): drawing is incomplete"},
      {{"/d/a.wmf", DocumentKind::Wmf, false, RenderStatus::Unreadable, true, ""},
       "a.wmf (Wmf): cannot read file"},
      {{"/d/a.rtf", DocumentKind::Rtf, false, RenderStatus::NotDrawable, true, ""},
       "a.rtf: not a drawable file: detected as Rtf"},
      {{"/d/x", DocumentKind::Unrecognised, false, RenderStatus::NotDrawable, true, ""},
       "x: not a drawable file: format not recognised"},
      {{"/d/gone.wmf", DocumentKind::Rejected, false, RenderStatus::NotDrawable, false, ""},
       "gone.wmf: cannot read file"},
      {{"/d/pipe.wmf", DocumentKind::Rejected, false, RenderStatus::NotDrawable, false,
        "no writer on the FIFO"},
       "pipe.wmf: no writer on the FIFO"},
      {{"/d/word.xml", DocumentKind::Rejected, false, RenderStatus::NotDrawable, true, ""},
       "word.xml: not a drawable file: XML that is not SVG"},
      // A drawn kind whose renderer this build lacks.
      {{"a.svg", DocumentKind::Svg, false, RenderStatus::NotDrawable, true, ""},
       "a.svg (Svg): this build has no renderer for Svg files"},
  };
  // The text must match exactly, including the "..." that marks a drawing in progress.
  for (const StatusCase& c : cases) EXPECT_EQ(view_status_text(c.input), c.text);
}

TEST(ViewStatusTest, EmptyViewInvitesToOpen) {
  // A default-constructed input stands for no document, and only the invitation's wording is
  // checked.
  EXPECT_NE(view_status_text({}).find("Open Vectorgraphic"), std::string::npos);
}

}  // namespace
