#pragma once

#include "module/engines/panorama/status.h"
#include "module/engines/panorama/sweep.h"
#include "module/gpk/device.h"

namespace kob::panorama {

// How a run words the failure of each of its steps.
struct run_lines {
  const char* create_task = "QdDevice CreateTask error";
  const char* add_kernel = "QdDevice AddKernel error";
  const char* enqueue = "QdDevice enqueue error";
  bool enqueue_to_standard_error = false;
};

// The threads of a run.
struct thread_grid {
  int columns = 0;
  int rows = 0;
  gpk::handle<QdThreadSpace> space;

  // Enough threads for an area, when each covers `tile`.
  QdStatus create(QdDevice& device, frame_size area, frame_size tile);

  int threads() const { return columns * rows; }
};

// The device, with the panorama's program and the one queue.
class gpu_context {
 public:
  // not_supported when there is no usable runtime or device.
  pano_status open();

  const gpk::device& device() const { return device_; }
  QdQueue& queue() const { return *queue_; }

  // Runs a kernel whose arguments are set, and waits for it.
  QdStatus run(QdKernel& kernel, const thread_grid& grid, const run_lines& lines = {}) const;

 private:
  bool create_gpk_device();

  gpk::device device_;
  QdQueue* queue_ = nullptr;
};

}  // namespace kob::panorama
