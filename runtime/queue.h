// The queue, and what passes through it.
#pragma once

#include <vector>

#include "runtime/kernel.h"

namespace kob::runtime {

// Carries the grid for an Enqueue. Its size is not checked here: kernel::launch requires columns
// times rows to equal the thread count.
class thread_space final : public QdThreadSpace, public object {
 public:
  explicit thread_space(grid_size size) : size_(size) {}

  grid_size size() const { return size_; }

 private:
  grid_size size_;
};

// Launches its kernels in the order they were added, one added twice running twice. Arguments are
// read at launch, so changes made after AddKernel still count.
class task final : public QdTask, public object {
 public:
  explicit task(const registry& objects) : objects_(objects) {}

  QdStatus AddKernel(QdKernel* added) override;
  QdStatus Reset() override;

  void launch(std::optional<grid_size> grid) const;

 private:
  const registry& objects_;
  std::vector<QdKernel*> kernels_;
};

// Marks the end of all work that was enqueued before it.
class marker final : public QdEvent, public object {
 public:
  explicit marker(const processor& gpu);

  QdStatus Wait(uint32_t timeout) override;

 private:
  cl_owner<cl_event> event_;
};

// Belongs to the device as a member and, unlike the classes above, is no registry object, so it is
// not released through `objects_`.
class queue final : public QdQueue {
 public:
  queue(const processor& gpu, registry& objects) : gpu_(gpu), objects_(objects) {}

  QdStatus Enqueue(QdTask* work, QdEvent*& event, const QdThreadSpace* grid) override;
  QdStatus EnqueueCopyCPUToGPU(QdSurface2D* surface, const uint8_t* memory,
                               QdEvent*& event) override;
  QdStatus EnqueueLumbo(QdLumbo* unit, QdEvent*& event) override;
  QdStatus Release(QdEvent*& event) override;

 private:
  QdStatus submit(QdEvent*& event, auto commands);

  const processor& gpu_;
  // Not const, unlike a task's, because the queue makes and releases events in it.
  registry& objects_;
};

}  // namespace kob::runtime
