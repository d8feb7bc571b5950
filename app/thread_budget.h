#pragma once
// The threads one run of the converter (or one view) may keep busy at once.
// Batch workers each hold one; a raster picture borrows whatever is free for
// its bands, so files and bands share one bound (-j).

#include <mutex>

class ThreadBudget {
 public:
  explicit ThreadBudget(unsigned total);
  ThreadBudget(const ThreadBudget&) = delete;
  ThreadBudget& operator=(const ThreadBudget&) = delete;

  unsigned total() const { return total_; }
  // Takes up to `wanted` threads that are free now, without waiting; gives
  // how many were taken.
  unsigned try_acquire(unsigned wanted);
  void release(unsigned count);

 private:
  std::mutex mutex_;
  unsigned total_;
  unsigned free_;
};

// The machine's cores, at least 1.
unsigned thread_budget_cores();
