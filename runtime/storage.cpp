/*
 * Backs a surface or buffer with an OpenCL buffer and moves bytes between it and the host. Host
 * storage brackets a kernel: before_use copies the caller's bytes in, after_write copies the
 * result out. A device surface starts as zeros and is then filled and read through explicit calls.
 */
#include "runtime/storage.h"

#include <algorithm>

namespace kob::runtime {
namespace {

// OpenCL has no empty buffers.
size_t allocated_size(const layout& shape) { return std::max(shape.size, 1); }

}  // namespace

storage::storage(const processor& gpu, const layout& shape)
    : gpu_(gpu),
      shape_(shape),
      memory_(create(cl().CreateBuffer, gpu.context(), CL_MEM_READ_WRITE, allocated_size(shape),
                     nullptr)) {}

host_storage::host_storage(const processor& gpu, const layout& shape, void* host)
    : storage(gpu, shape), host_(host) {
  require(shape.size == 0 ||
          (host != nullptr && reinterpret_cast<uintptr_t>(host) % QD_HOST_ALIGNMENT == 0));
}

// CL_FALSE does not wait for the copy, so host_ must stay valid until the queue has drained, which
// the destructor sees to.
void host_storage::before_use() const { gpu_.write(memory(), shape().size, host_, CL_FALSE); }

void host_storage::after_write() const { gpu_.read(memory(), shape().size, host_); }

device_surface::device_surface(const processor& gpu, const layout& shape) : storage(gpu, shape) {
  const uint8_t zero = 0;
  check(cl().EnqueueFillBuffer(gpu.commands(), memory(), &zero, sizeof zero, 0,
                               allocated_size(shape), 0, nullptr, nullptr));
}

void device_surface::upload(const uint8_t* memory) const {
  require(memory != nullptr);
  gpu_.write(this->memory(), shape().size, memory, CL_TRUE);
}

QdStatus device_surface::WriteSurface(const uint8_t* memory, QdEvent* after, uint64_t size) {
  return status_of([&] {
    require(after == nullptr && size >= static_cast<uint64_t>(shape().size));
    upload(memory);
  });
}

QdStatus device_surface::ReadSurface(uint8_t* memory, QdEvent* after, uint64_t size) {
  return status_of([&] {
    const size_t row_size = shape().row_size;
    // NV12 adds half as many chroma rows below the luma, so a height of 480 reads 720 rows.
    const size_t rows =
        shape().height + (shape().format == QD_FORMAT_NV12 ? shape().height / 2 : 0);
    require(memory != nullptr && after == nullptr && size >= row_size * rows);
    // OpenCL refuses a region with a zero side.
    if (shape().size == 0) return;
    const size_t origin[3] = {};
    const size_t region[3] = {row_size, rows, 1};
    // Device rows lie pitch apart and host rows row_size apart, so the caller receives tight rows
    // without padding.
    check(cl().EnqueueReadBufferRect(gpu_.commands(), this->memory(), CL_TRUE, origin, origin,
                                     region, shape().pitch, 0, row_size, 0, memory, 0, nullptr,
                                     nullptr));
  });
}

}  // namespace kob::runtime
