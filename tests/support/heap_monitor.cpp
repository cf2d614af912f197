/*
 * Counts, sizes and on request refuses the library's allocations on one thread. Each wrapped
 * allocation asks admit() first, and record() and forget() then keep the totals of the innermost
 * living monitor. Without a monitor the calls just go through.
 */
#include "tests/support/heap_monitor.h"

#include <algorithm>
#include <utility>

namespace kob::test {
namespace {

thread_local heap_monitor* current = nullptr;

}  // namespace

heap_monitor::heap_monitor() : outer_(std::exchange(current, this)) {}
heap_monitor::~heap_monitor() { current = outer_; }

struct heap_hooks {
  // Refused calls count too. After 5 calls, fail_allocation(2) sets failing_ to 7: those that find
  // 5 and 6 pass, the one that finds 7 is refused.
  static bool admit() { return !current || current->allocations_++ != current->failing_; }

  static void* record(void* block, size_t size) {
    if (!current || !block) return block;
    current->sizes_[block] = size;
    current->live_bytes_ += size;
    current->peak_bytes_ = std::max(current->peak_bytes_, current->live_bytes_);
    return block;
  }

  static void forget(void* block) {
    if (!current) return;
    if (const auto entry = current->sizes_.extract(block)) current->live_bytes_ -= entry.mapped();
  }
};

}  // namespace kob::test

using kob::test::heap_hooks;

extern "C" {

void* __real_kob_malloc(size_t size);
void* __real_kob_calloc(size_t count, size_t size);
void* __real_kob_realloc(void* pointer, size_t size);
void __real_kob_free(void* pointer);

void* __wrap_kob_malloc(size_t size) {
  return heap_hooks::admit() ? heap_hooks::record(__real_kob_malloc(size), size) : nullptr;
}

void* __wrap_kob_calloc(size_t count, size_t size) {
  if (!heap_hooks::admit()) return nullptr;
  return heap_hooks::record(__real_kob_calloc(count, size), count * size);
}

void* __wrap_kob_realloc(void* pointer, size_t size) {
  void* block = heap_hooks::admit() ? __real_kob_realloc(pointer, size) : nullptr;
  // A failed realloc leaves the old block alive, so its entry has to stay.
  if (block) heap_hooks::forget(pointer);
  return heap_hooks::record(block, size);
}

void __wrap_kob_free(void* pointer) {
  heap_hooks::forget(pointer);
  __real_kob_free(pointer);
}
}
