/*
 * Brings up the device, its program and one queue, then runs kernels on that queue, each run
 * blocking until its kernel ends. Opening has to succeed before a run, which relies on the device
 * and queue that it sets up.
 */
#include "module/engines/panorama/gpu/gpu_context.h"

#include "core/arithmetic.h"
#include "core/failure.h"
#include "embedded/panorama_program.h"
#include "module/engines/panorama/gpu/failure_lines.h"

namespace kob::panorama {
namespace {

constexpr uint32_t min_runtime_version = 100;

}  // namespace

QdStatus thread_grid::create(QdDevice& device, frame_size area, frame_size tile) {
  // A partly covered tile still gets a thread: width 1000 with tiles of 16 gives 63 columns, which
  // reach 8 pixels past the area.
  columns = divide_rounding_up(area.width, tile.width);
  rows = divide_rounding_up(area.height, tile.height);
  return device.CreateThreadSpace(columns, rows, space.from(device));
}

pano_status gpu_context::open() {
  if (create_gpk_device()) return status::ok;
  kob_log_error("GPK device creation error\n");
  return status::not_supported;
}

bool gpu_context::create_gpk_device() {
  const auto passes = [](QdStatus outcome, const char* line) {
    return logged(outcome, line) == QD_SUCCESS;
  };
  uint32_t version = 0;
  // The || stops at the first failure, so no device is created without a loaded runtime.
  if (!passes(device_.load_runtime(), "kob_gpk_load(%d)") ||
      !passes(device_.create(version), "QdDevice creation error(%d)")) {
    return false;
  }
  if (version < min_runtime_version) {
    kob_log_error(" The runtime API version is later than runtime DLL version");
    return false;
  }
  return passes(device_.load_program(embedded::panorama_program()), "QD LoadProgram error(%d)") &&
         passes(device_->CreateQueue(queue_), "QD CreateQueue error(%d)");
}

QdStatus gpu_context::run(QdKernel& kernel, const thread_grid& grid, const run_lines& lines) const {
  gpk::handle<QdTask> task;
  KOB_PASS(logged(device_->CreateTask(task.from(*device_)), lines.create_task));
  KOB_PASS(logged(task->AddKernel(&kernel), lines.add_kernel));
  gpk::event done;
  const QdStatus enqueued = queue_->Enqueue(task.get(), done.from(*queue_), grid.space.get());
  KOB_PASS(lines.enqueue_to_standard_error ? reported(enqueued, lines.enqueue)
                                           : logged(enqueued, lines.enqueue));
  // The task and the event are local handles, so the wait keeps both alive until the kernel ends.
  // A failed wait is returned without a log line.
  return done->Wait(QD_WAIT_FOREVER);
}

}  // namespace kob::panorama
