/*
 * Drives RenderLoop with a fake render function and a counting notifier. A job carries a shared
 * drawing, a rect (content width and height, then the visible x, y, width and height) and a
 * serial. Each render receives the full content size while the picture is only the visible size,
 * and take_picture hands each announced picture over once. A newer request cancels the running
 * render through the data's cancel flag and replaces a queued one. stop cancels and withdraws an
 * untaken picture, lock_drawing keeps other drawing out of a render, and large pictures are split
 * into bands across threads.
 */
#include "gui/render_loop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// What one call of the render function saw.
struct RenderCall {
  std::string path;
  int width, height;
  // This is read after any hold ends, so it tells whether the loop had set the flag by then.
  bool cancelled;  // the render ended because its flag was set
};

// A render function that records its calls. While held, a render runs until
// its cancel flag is set or the test lets it go, like a long drawing.
class FakeRenderer {
 public:
  // Setting in_render_ and notifying lets the test know a render has begun. While held, the render
  // polls the cancel flag every 1 ms, and wait_for drops the mutex so that hold() can run. Unless
  // cancelled, it paints the left half of the full content red, so the pixels show which part of
  // the content the picture covers.
  RenderStatus render(RendererData& data) {
    std::unique_lock<std::mutex> lock(mutex_);
    in_render_ = true;
    changed_.notify_all();
    while (hold_ && !render_cancelled(data)) changed_.wait_for(lock, 1ms);
    bool cancelled = render_cancelled(data);
    calls_.push_back({data.path, data.width, data.height, cancelled});
    if (!cancelled && data.target) {
      cairo_set_source_rgb(data.target, 1, 0, 0);
      // data.width is the content width, so for a content 200 wide the red edge falls at content x
      // 100.
      cairo_rectangle(data.target, 0, 0, data.width / 2.0, data.height);  // left half
      cairo_fill(data.target);
    }
    in_render_ = false;
    changed_.notify_all();
    return cancelled ? RenderStatus::Cancelled : RenderStatus::Ok;
  }
  RenderLoop::RenderFunction function() {
    // The lambda captures this, so the renderer must outlive the loop; each test declares it
    // first, so it is destroyed last.
    return [this](RendererData& data) { return render(data); };
  }
  void hold(bool held) {
    std::lock_guard<std::mutex> lock(mutex_);
    hold_ = held;
    changed_.notify_all();
  }
  bool wait_in_render() {
    std::unique_lock<std::mutex> lock(mutex_);
    // Every wait gives up after 10 s and returns false, so a broken loop fails an ASSERT instead
    // of hanging.
    return changed_.wait_for(lock, 10s, [this] { return in_render_; });
  }
  bool wait_calls(std::size_t count) {
    std::unique_lock<std::mutex> lock(mutex_);
    // The count alone is not enough: !in_render_ also requires that the last render has fully
    // returned.
    return changed_.wait_for(lock, 10s, [&] { return calls_.size() >= count && !in_render_; });
  }
  std::vector<RenderCall> calls() {
    std::lock_guard<std::mutex> lock(mutex_);
    return calls_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<RenderCall> calls_;
  bool hold_ = false;
  bool in_render_ = false;
};

// Counts the pictures the loop announces to the (here imaginary) main loop.
class Announcements {
 public:
  RenderLoop::NotifyFunction function() {
    // The count changes under the mutex, so wait() on the test thread sees each announcement.
    return [this] {
      std::lock_guard<std::mutex> lock(mutex_);
      ++count_;
      changed_.notify_all();
    };
  }
  bool wait(int count) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, 10s, [&] { return count_ >= count; });
  }
  int count() {
    std::lock_guard<std::mutex> lock(mutex_);
    return count_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int count_ = 0;
};

// Only path and kind are filled in, because the fake never reads the drawing's content.
RenderJob job(const std::string& path, RenderRect rect, std::uint64_t serial = 0) {
  auto drawing = std::make_shared<LoadedDrawing>();
  drawing->path = path;
  drawing->kind = DocumentKind::Wmf;
  return RenderJob{drawing, rect, serial};
}

// Reading the ARGB32 pixel as a native uint32 makes 0xFFFF0000 mean opaque red on any byte order.
std::uint32_t pixel(const RenderedPicture& picture, int x, int y) {
  const unsigned char* row = cairo_image_surface_get_data(picture.surface.get()) +
                             y * cairo_image_surface_get_stride(picture.surface.get());
  std::uint32_t value;
  std::memcpy(&value, row + 4 * x, sizeof value);
  return value;
}

TEST(RenderLoopTest, DrawsOnlyTheVisiblePartOfTheContent) {
  FakeRenderer renderer;
  Announcements announced;
  RenderLoop loop(announced.function(), renderer.function(), 1);
  // Content 200 x 100; the view shows the 60 x 40 from (70, 30): half of it
  // lies left of the content's middle, where the fake paints red.
  loop.request(job("a.wmf", {200, 100, 70, 30, 60, 40}, 7));
  ASSERT_TRUE(announced.wait(1));
  RenderedPicture picture;
  ASSERT_TRUE(loop.take_picture(picture));
  // A picture that has been taken is gone, so a second take fails.
  EXPECT_FALSE(loop.take_picture(picture)) << "one picture per render";
  EXPECT_EQ(picture.job.serial, 7u);
  EXPECT_EQ(picture.status, RenderStatus::Ok);
  ASSERT_EQ(cairo_image_surface_get_width(picture.surface.get()), 60);
  ASSERT_EQ(cairo_image_surface_get_height(picture.surface.get()), 40);
  // Picture x 29 is content x 99 (70 + 29), left of the red edge at 100; x 30 is content x 100,
  // left untouched, so it reads 0.
  EXPECT_EQ(pixel(picture, 29, 20), 0xFFFF0000u);  // content x 99
  EXPECT_EQ(pixel(picture, 30, 20), 0u);           // content x 100
  std::vector<RenderCall> calls = renderer.calls();
  ASSERT_EQ(calls.size(), 1u);
  // The renderer is handed the whole content size, not the visible size.
  EXPECT_EQ(calls[0].width, 200);
  EXPECT_EQ(calls[0].height, 100);
}

TEST(RenderLoopTest, ANewerRequestCancelsTheRenderInProgressAndTheLatestWins) {
  FakeRenderer renderer;
  Announcements announced;
  RenderLoop loop(announced.function(), renderer.function(), 1);
  // Holding keeps slow.wmf inside its render until the loop cancels it.
  renderer.hold(true);
  loop.request(job("slow.wmf", {640, 480, 0, 0, 640, 480}, 1));
  ASSERT_TRUE(renderer.wait_in_render());
  auto start = std::chrono::steady_clock::now();
  // b cancels the slow render, and c replaces b before b starts, so only two renders run.
  loop.request(job("b.wmf", {800, 600, 0, 0, 800, 600}, 2));
  loop.request(job("c.wmf", {1024, 768, 0, 0, 1024, 768}, 3));
  renderer.hold(false);
  ASSERT_TRUE(announced.wait(1));
  EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);

  ASSERT_TRUE(renderer.wait_calls(2));
  // The pause gives a wrongly started render of b time to show up before the calls are counted.
  std::this_thread::sleep_for(50ms);
  std::vector<RenderCall> calls = renderer.calls();
  ASSERT_EQ(calls.size(), 2u) << "b was replaced before it started";
  EXPECT_TRUE(calls[0].cancelled);
  EXPECT_EQ(calls[1].path, "c.wmf");
  EXPECT_EQ(calls[1].width, 1024);
  RenderedPicture picture;
  ASSERT_TRUE(loop.take_picture(picture));
  EXPECT_EQ(picture.job.serial, 3u) << "a cancelled render hands over nothing";
  // The cancelled render announced nothing, so there is exactly one announcement.
  EXPECT_EQ(announced.count(), 1);
}

TEST(RenderLoopTest, StopCancelsALongRenderAndWithdrawsAnUntakenPicture) {
  FakeRenderer renderer;
  Announcements announced;
  // The loop lives in a unique_ptr so it can be destroyed after stop, before the renderer goes.
  auto loop = std::make_unique<RenderLoop>(announced.function(), renderer.function(), 1);
  loop->request(job("quick.wmf", {10, 10, 0, 0, 10, 10}));
  // The quick picture is announced but never taken, so stop has a picture to withdraw.
  ASSERT_TRUE(announced.wait(1));
  renderer.hold(true);
  loop->request(job("endless.wmf", {10, 10, 0, 0, 10, 10}));
  ASSERT_TRUE(renderer.wait_in_render());
  auto start = std::chrono::steady_clock::now();
  loop->stop();
  // stop returns quickly although the render is still held, so it cancels the render instead of
  // waiting for it.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 500ms);
  RenderedPicture picture;
  EXPECT_FALSE(loop->take_picture(picture));
  loop.reset();
}

TEST(RenderLoopTest, NothingIsRenderedForAnEmptyRectOrNoDrawing) {
  FakeRenderer renderer;
  Announcements announced;
  RenderLoop loop(announced.function(), renderer.function(), 1);
  // A zero-sized visible rect and a null drawing are both skipped without calling the renderer;
  // only shown.wmf is drawn.
  loop.request(job("hidden.wmf", {100, 100, 0, 0, 0, 0}));
  loop.request(RenderJob{nullptr, {100, 100, 0, 0, 100, 100}, 0});
  loop.request(job("shown.wmf", {100, 100, 0, 0, 100, 100}));
  ASSERT_TRUE(announced.wait(1));
  ASSERT_TRUE(renderer.wait_calls(1));
  std::vector<RenderCall> calls = renderer.calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].path, "shown.wmf");
}

TEST(RenderLoopTest, AnotherDrawingHoldingTheLockNeverOverlapsARender) {
  std::atomic<int> inside{0};
  std::atomic<bool> overlapped{false};
  Announcements announced;
  // The render and the test thread both bump inside, so any time the two run at once, inside
  // exceeds 1.
  RenderLoop loop(announced.function(), [&](RendererData&) {
    if (++inside > 1) overlapped = true;
    std::this_thread::sleep_for(5ms);
    --inside;
    return RenderStatus::Ok;
  });
  for (int i = 0; i < 20; ++i) {
    loop.request(job("a.wmf", {10, 10, 0, 0, 10, 10}));
    // The lock is released when lock goes out of scope at the end of each pass.
    auto lock = loop.lock_drawing();
    if (++inside > 1) overlapped = true;
    std::this_thread::sleep_for(2ms);
    --inside;
  }
  EXPECT_FALSE(overlapped);
}

// A large picture is drawn in bands on several threads, each with the
// part's offset, and put together whole.
TEST(RenderLoopTest, ALargePictureIsDrawnInBandsAndComesOutWhole) {
  std::atomic<int> calls{0};
  Announcements announced;
  RenderLoop loop(
      announced.function(),
      [&](RendererData& data) {
        // Each band makes its own call, so more than one call shows the picture was split.
        ++calls;
        cairo_set_source_rgb(data.target, 1, 0, 0);
        // Every band paints the left half of the full content, so the result is right only if each
        // band gets its own offset.
        cairo_rectangle(data.target, 0, 0, data.width / 2.0, data.height);  // left half
        cairo_fill(data.target);
        return RenderStatus::Ok;
      },
      2);
  // Content 2000 x 1200, of which the 1000 x 800 from (500, 200) is shown:
  // its left half is red.
  loop.request(job("big.wmf", {2000, 1200, 500, 200, 1000, 800}, 1));
  ASSERT_TRUE(announced.wait(1));
  RenderedPicture picture;
  ASSERT_TRUE(loop.take_picture(picture));
  EXPECT_GT(calls.load(), 1);
  // Rows at both edges and across the middle check that every band lines up: picture x 499 is
  // content x 999, which is red, and x 500 is content x 1000, which stays clear.
  for (int y : {0, 399, 400, 799}) {
    EXPECT_EQ(pixel(picture, 499, y), 0xFFFF0000u) << y;
    EXPECT_EQ(pixel(picture, 500, y), 0u) << y;
  }
}

}  // namespace
