/*
 * Runs each Work on its own thread. The thread's Result is queued in state shared with every
 * thread, and a Glib::Dispatcher wakes the GUI thread. There deliver runs the queued results and
 * joins the threads that have ended. Shared is held by shared_ptr, so a detached thread that
 * outlives its owner still finds the mutex and sees a null dispatcher.
 */
#include "gui/background_tasks.h"

#include <algorithm>
#include <utility>

BackgroundTasks::BackgroundTasks() : shared_(std::make_shared<Shared>()) {
  shared_->dispatcher = &dispatcher_;
  dispatcher_.connect(sigc::mem_fun(*this, &BackgroundTasks::deliver));
}

BackgroundTasks::~BackgroundTasks() {
  {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    // Under the mutex, so that no thread emits on the dispatcher while it is being destroyed.
    shared_->dispatcher = nullptr;
    shared_->results.clear();
  }
  for (Task& task : tasks_) {
    if (task.must_finish) {
      task.thread.join();
    } else {
      task.thread.detach();
    }
  }
}

void BackgroundTasks::run(Work work, bool must_finish) {
  auto done = std::make_shared<bool>(false);
  std::thread thread([shared = shared_, done, work = std::move(work)] {
    // The work runs outside the lock; only done and the queue are touched under it.
    Result result = work();
    std::lock_guard<std::mutex> lock(shared->mutex);
    *done = true;
    if (!shared->dispatcher) return;
    // An empty Result is not queued, but the emit still wakes deliver so that the thread gets
    // joined.
    if (result) shared->results.push_back(std::move(result));
    shared->dispatcher->emit();
  });
  tasks_.push_back(Task{std::move(thread), std::move(done), must_finish});
}

void BackgroundTasks::deliver() {
  std::deque<Result> results;
  {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    results.swap(shared_->results);
    // Threads that have ended are joined at once.
    auto ended = std::stable_partition(tasks_.begin(), tasks_.end(),
                                       [](const Task& task) { return !*task.done; });
    // Each thread here set done under the lock that deliver now holds, so it has already let go of
    // the lock and the join cannot deadlock.
    for (auto it = ended; it != tasks_.end(); ++it) it->thread.join();
    tasks_.erase(ended, tasks_.end());
  }
  // Results run after the lock is released, so threads can still queue while they run.
  for (Result& result : results) result();
}
