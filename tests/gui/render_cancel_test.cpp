// A render stops between records or objects once its cancel flag is set, so a
// newer request or quitting never waits for a long drawing to finish.
#include <gtest/gtest.h>

#include <atomic>

#include "dr2d/dr2d_draw.h"
#include "dr2d/dr2d_read.h"
#include "tests/dr2d/dr2d_writer.h"
#include "tests/wmf/wmf_canvas.h"
#include "tests/wmf/wmf_writer.h"

namespace {

TEST(RenderCancel, RenderersStopWhenTheFlagIsSetAndDrawWhenItIsClear) {
  // The drawing is a filled rectangle from 10 to 90 with no outline, so the centre point (50, 50)
  // is inked only if rendering actually ran.
  std::vector<std::uint8_t> wmf = WmfWriter(0, 0, 100, 100)
                                      .brush(0, 255, 0, 0)
                                      .pen(5, 0, 0, 0, 0)
                                      .rectangle(10, 10, 90, 90)
                                      .finish();
  dr2dw::Attr fill;
  fill.fill_type = 1, fill.fill_value = 0;
  dr2dw::Bytes dr2d =
      dr2dw::drawing(100, 100, {{255, 0, 0}}, {dr2dw::attr(fill), dr2dw::rect(10, 10, 90, 90)});
  std::unique_ptr<Dr2dDrawing> model;
  // The DR2D model is parsed once before the loop, so only rendering is measured against the flag.
  ASSERT_EQ(read_dr2d_memory(dr2d.data(), dr2d.size(), model), IffStatus::Ok);

  // The same inputs run once with the flag clear and once with it set; a set flag must give
  // Cancelled and leave the centre blank, so it is checked before the shape is drawn.
  for (bool cancelled : {false, true}) {
    std::atomic<bool> flag{cancelled};
    WmfCanvas wmf_canvas(100, 100);
    // Renderers see the flag through a pointer in RendererData, so another thread can set it
    // during a render.
    wmf_canvas.data.cancel = &flag;
    EXPECT_EQ(wmf_canvas.play(wmf), cancelled ? RenderStatus::Cancelled : RenderStatus::Ok);
    EXPECT_EQ(wmf_canvas.inked(50, 50), !cancelled);

    WmfCanvas dr2d_canvas(100, 100);
    dr2d_canvas.data.cancel = &flag;
    // The DR2D renderer draws into the WmfCanvas's data, which here serves only as a surface with
    // a pixel check.
    EXPECT_EQ(render_dr2d_drawing(*model, dr2d_canvas.data),
              cancelled ? RenderStatus::Cancelled : RenderStatus::Ok);
    EXPECT_EQ(dr2d_canvas.inked(50, 50), !cancelled);
  }
}

}  // namespace
