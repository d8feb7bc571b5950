/*
 * Counts free threads under one mutex; a total of 0 becomes 1.
 */
#include "app/thread_budget.h"

#include <algorithm>
#include <thread>

ThreadBudget::ThreadBudget(unsigned total) : total_(std::max(1u, total)), free_(total_) {}

unsigned ThreadBudget::try_acquire(unsigned wanted) {
  std::lock_guard<std::mutex> lock(mutex_);
  const unsigned taken = std::min(wanted, free_);
  free_ -= taken;
  return taken;
}

void ThreadBudget::release(unsigned count) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Clamped to total_: releasing 3 with 2 of 4 free leaves 4.
  free_ = std::min(total_, free_ + count);
}

unsigned thread_budget_cores() { return std::max(1u, std::thread::hardware_concurrency()); }
