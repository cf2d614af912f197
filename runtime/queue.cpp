/*
 * Turns host calls into work on the device's in-order OpenCL queue. Each Enqueue call goes through
 * `submit`, which runs the commands and then makes a marker as the caller's event. Waiting on that
 * event thus covers the work of the call and all that was enqueued earlier.
 */
#include "runtime/queue.h"

#include <utility>

#include "runtime/lumbo.h"

namespace kob::runtime {

QdStatus task::AddKernel(QdKernel* added) {
  return status_of([&] { kernels_.push_back(&objects_.get<kernel>(added)); });
}

QdStatus task::Reset() {
  kernels_.clear();
  return QD_SUCCESS;
}

// The same grid goes to every kernel, so each one's thread count has to match it. If one fails,
// those before it are already enqueued, and `submit` drains them.
void task::launch(std::optional<grid_size> grid) const {
  require(!kernels_.empty());
  for (const QdKernel* each : kernels_) objects_.get<kernel>(each).launch(grid);
}

marker::marker(const processor& gpu) {
  cl_event event = nullptr;
  check(cl().EnqueueMarkerWithWaitList(gpu.commands(), 0, nullptr, &event));
  event_.reset(event);
  check(cl().Flush(gpu.commands()));  // the work starts now, while the host goes on
}

QdStatus marker::Wait(uint32_t timeout) {
  return status_of([&] {
    // OpenCL's wait takes no time limit, so a finite timeout is refused.
    require(timeout == QD_WAIT_FOREVER);
    wait_for(event_.get());
  });
}

// After a failure the caller has no event to wait on, and is about to free its memory.
QdStatus queue::submit(QdEvent*& event, auto commands) {
  const QdStatus status = status_of([&] {
    commands();
    // Made after the commands, since a marker covers only what precedes it.
    event = objects_.make<marker>(gpu_);
  });
  if (status != QD_SUCCESS) gpu_.drain();
  return status;
}

QdStatus queue::Enqueue(QdTask* work, QdEvent*& event, const QdThreadSpace* grid) {
  return submit(event, [&] {
    std::optional<grid_size> size;
    if (grid != nullptr) size = objects_.get<thread_space>(grid).size();
    objects_.get<task>(work).launch(size);
  });
}

QdStatus queue::EnqueueCopyCPUToGPU(QdSurface2D* surface, const uint8_t* memory, QdEvent*& event) {
  return submit(event, [&] { objects_.get<device_surface>(surface).upload(memory); });
}

QdStatus queue::EnqueueLumbo(QdLumbo* unit, QdEvent*& event) {
  return submit(event, [&] { objects_.get<lumbo>(unit).launch(); });
}

QdStatus queue::Release(QdEvent*& event) {
  if (event == nullptr) return QD_SUCCESS;
  // The caller's handle is cleared before the release, so it is null even if that fails, and a
  // repeated call succeeds without effect.
  return status_of([&] { objects_.release(std::exchange(event, nullptr)); });
}

}  // namespace kob::runtime
