// Work the view keeps off the GUI thread (reading, detecting, saving): it
// runs on a thread of its own, its result comes back on the main loop, and
// when the view goes a save still running is finished while a read stuck on
// a FIFO is left behind.
#include "gui/background_tasks.h"

#include <glibmm.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Runs the main loop until `done` holds or `limit` passes.
bool iterate_until(const std::function<bool()>& done,
                   std::chrono::milliseconds limit = std::chrono::milliseconds(2000)) {
  auto context = Glib::MainContext::get_default();
  auto until = std::chrono::steady_clock::now() + limit;
  while (!done() && std::chrono::steady_clock::now() < until) {
    if (!context->iteration(false)) std::this_thread::sleep_for(1ms);
  }
  return done();
}

TEST(BackgroundTasksTest, WorkRunsOffTheGuiThreadAndItsResultOnIt) {
  Glib::init();
  BackgroundTasks tasks;
  const std::thread::id gui = std::this_thread::get_id();
  std::thread::id worked_on, delivered_on;
  tasks.run([&]() -> BackgroundTasks::Result {
    worked_on = std::this_thread::get_id();
    return [&] { delivered_on = std::this_thread::get_id(); };
  });
  ASSERT_TRUE(iterate_until([&] { return delivered_on != std::thread::id(); }));
  EXPECT_NE(worked_on, gui);
  EXPECT_EQ(delivered_on, gui);
}

TEST(BackgroundTasksTest, ASaveRunningAtTheEndIsFinishedAndABlockedReadLeftBehind) {
  Glib::init();
  auto saved = std::make_shared<std::atomic<bool>>(false);
  auto release_read = std::make_shared<std::atomic<bool>>(false);
  auto result_run = std::make_shared<std::atomic<bool>>(false);
  const auto start = std::chrono::steady_clock::now();
  {
    BackgroundTasks tasks;
    // A read that waits until the test lets it go (a FIFO without a writer).
    tasks.run([release_read, result_run]() -> BackgroundTasks::Result {
      while (!release_read->load()) std::this_thread::sleep_for(1ms);
      return [result_run] { result_run->store(true); };
    });
    tasks.run(
        [saved]() -> BackgroundTasks::Result {
          std::this_thread::sleep_for(200ms);
          saved->store(true);
          return {};
        },
        true);
  }
  // The view is gone: the save was waited for, the read was not.
  EXPECT_TRUE(saved->load());
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1500ms);
  release_read->store(true);
  iterate_until([] { return false; }, 200ms);
  EXPECT_FALSE(result_run->load()) << "a result delivered after its owner was gone";
}

}  // namespace
