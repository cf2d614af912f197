// The memory of surfaces and buffers.
#pragma once

#include "runtime/layout.h"
#include "runtime/processor.h"
#include "runtime/registry.h"

namespace kob::runtime {

class storage : public object {
 public:
  const layout& shape() const { return shape_; }
  cl_mem memory() const { return memory_.get(); }

  // These enqueue what is due before a kernel uses the memory, and after one has written it.
  virtual void before_use() const {}
  virtual void after_write() const {}

 protected:
  storage(const processor& gpu, const layout& shape);

  const processor& gpu_;

 private:
  layout shape_;
  cl_owner<cl_mem> memory_;
};

// Stands for the caller's memory. That is written to the device before each use and read back after
// each write, which keeps even overlapping surfaces coherent. The device never adopts the memory:
// OpenCL leaves undefined what becomes of buffers that overlap in it or outlive it.
class host_storage : public storage {
 public:
  host_storage(const processor& gpu, const layout& shape, void* host);
  ~host_storage() override { gpu_.drain(); }

  void before_use() const override;
  void after_write() const override;

 private:
  void* host_;
};

template <typename Resource>
class host_resource final : public indexed<Resource>, public host_storage {
 public:
  using host_storage::host_storage;
};

class device_surface final : public indexed<QdSurface2D>, public storage {
 public:
  device_surface(const processor& gpu, const layout& shape);

  void upload(const uint8_t* memory) const;

  QdStatus WriteSurface(const uint8_t* memory, QdEvent* after, uint64_t size) override;
  QdStatus ReadSurface(uint8_t* memory, QdEvent* after, uint64_t size) override;
};

}  // namespace kob::runtime
