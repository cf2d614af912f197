// Watches the library's heap from outside: the linker routes kob_malloc and its kin through here.
#pragma once

#include <cstddef>
#include <unordered_map>

namespace kob::test {

// Counts what the library allocates on this thread while the monitor lives.
class heap_monitor {
 public:
  heap_monitor();
  heap_monitor(const heap_monitor&) = delete;
  heap_monitor& operator=(const heap_monitor&) = delete;
  ~heap_monitor();

  // Refuses one allocation: the next for 0, the one after it for 1, and so on.
  void fail_allocation(int n) { failing_ = allocations_ + n; }
  bool has_failed() const { return failing_ >= 0 && allocations_ > failing_; }

  int allocations() const { return allocations_; }
  size_t live_blocks() const { return sizes_.size(); }
  size_t live_bytes() const { return live_bytes_; }
  size_t peak_bytes() const { return peak_bytes_; }

 private:
  friend struct heap_hooks;

  heap_monitor* outer_;
  std::unordered_map<void*, size_t> sizes_;
  int allocations_ = 0;
  int failing_ = -1;
  size_t live_bytes_ = 0;
  size_t peak_bytes_ = 0;
};

}  // namespace kob::test
