// Stands between the library and the real GPU runtime: the linker routes the loader through here.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "module/gpk/qd_runtime.h"

namespace kob::test {

// What a call answers when the double refuses it.
inline constexpr QdStatus refused_status = -1999;

// While it lives, the runtime that the library loads is the double. Devices made then end before
// it. They share one real device and its compiled programs, so they come up at once.
class runtime_double {
 public:
  runtime_double();
  runtime_double(const runtime_double&) = delete;
  runtime_double& operator=(const runtime_double&) = delete;
  ~runtime_double();

  bool installed = true;
  std::string missing_entry;
  uint32_t version = QD_VERSION;

  // Refuses one call, of those named `name` or else of all: the next for 0, the one after it for 1,
  // and so on; none for −1. Releases are neither refused nor listed.
  void fail_call(int n, std::string_view name = {});
  bool has_failed() const { return !failed_call_.empty(); }
  const std::string& failed_call() const { return failed_call_; }

  // The names of the calls since the last time, such as "CreateQdDevice" or "Enqueue".
  std::vector<std::string> take_calls();

  int library_references() const { return library_references_; }
  int live_devices() const { return live_devices_; }

  // Made and not released, events included. Those that a destroyed device took along still count.
  int live_objects() const { return live_objects_; }

  // All that were ever made, but for events.
  int objects_made() const { return objects_made_; }

 private:
  friend struct runtime_hooks;

  std::vector<std::string> calls_;
  std::string failing_name_;
  std::string failed_call_;
  int calls_until_failure_ = -1;
  int library_references_ = 0;
  int live_devices_ = 0;
  int live_objects_ = 0;
  int objects_made_ = 0;
};

}  // namespace kob::test
