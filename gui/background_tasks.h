#pragma once
// Work that must not hold up the GUI thread (reading a file, detecting its
// kind, saving), each on its own thread, with its result handed back to the
// GUI thread through the main loop.

#include <glibmm/dispatcher.h>

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class BackgroundTasks {
 public:
  // What the work hands back: run on the GUI thread.
  using Result = std::function<void()>;
  using Work = std::function<Result()>;

  BackgroundTasks();  // on the GUI thread
  // Waits for the work that must finish (saves); other work still running
  // (a read stuck on a FIFO) is left behind, and its result dropped.
  ~BackgroundTasks();
  BackgroundTasks(const BackgroundTasks&) = delete;
  BackgroundTasks& operator=(const BackgroundTasks&) = delete;

  void run(Work work, bool must_finish = false);

 private:
  struct Shared {
    std::mutex mutex;
    std::deque<Result> results;
    Glib::Dispatcher* dispatcher = nullptr;  // null once the owner is gone
  };
  struct Task {
    std::thread thread;
    std::shared_ptr<bool> done;  // written under Shared::mutex
    bool must_finish = false;
  };

  void deliver();

  std::shared_ptr<Shared> shared_;
  Glib::Dispatcher dispatcher_;
  std::vector<Task> tasks_;
};
