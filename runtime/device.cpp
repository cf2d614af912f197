// The device, and the two exports through which it is reached.
#include <cstring>
#include <utility>

#include "runtime/lumbo.h"
#include "runtime/queue.h"

namespace kob::runtime {
namespace {

// Apart from the queue, what the Create calls hand out is made by `objects_`. Their bodies throw
// on failure and status_of turns that into a status, so a failed make leaves `made` as it was.
class device final : public QdDevice {
 public:
  // Runs before any member is destroyed, so pending work ends while the queue, the objects and the
  // context still exist.
  ~device() { gpu_.drain(); }

  QdStatus QueryCapability(QdCapability capability, uint32_t& size, void* value) override {
    return status_of([&] {
      const uint32_t frequency = gpu_.frequency_mhz();
      require(capability == QD_CAPABILITY_FREQUENCY_MHZ);
      // The caller's `size` has to be exactly 4, that of the uint32_t, and is not updated. Copying
      // by memcpy puts no demand on the alignment of `value`.
      require(size == sizeof frequency && value != nullptr);
      std::memcpy(value, &frequency, size);
    });
  }

  QdStatus QuerySurfaceLayout(uint32_t width, uint32_t height, QdFormat format, uint32_t& pitch,
                              uint32_t& size) override {
    return status_of([&] {
      const layout shape = surface_layout(width, height, format);
      pitch = shape.pitch;
      size = shape.size;
    });
  }

  QdStatus LoadProgram(const void* code, uint32_t size, QdProgram*& made,
                       const char* /*options*/) override {
    return status_of([&] {
      require(code != nullptr);
      // The source is taken by its length, so it needs no terminator.
      made = objects_.make<program>(gpu_, std::span(static_cast<const uint8_t*>(code), size));
    });
  }

  QdStatus CreateKernel(QdProgram* code, const char* name, QdKernel*& made,
                        const char* /*options*/) override {
    return status_of(
        [&] { made = objects_.make<kernel>(gpu_, objects_, objects_.get<program>(code), name); });
  }

  QdStatus CreateTask(QdTask*& made) override {
    return status_of([&] { made = objects_.make<task>(objects_); });
  }

  QdStatus CreateThreadSpace(uint32_t columns, uint32_t rows, QdThreadSpace*& made) override {
    return status_of([&] { made = objects_.make<thread_space>(grid_size{columns, rows}); });
  }

  QdStatus CreateSampler(const QdSamplerState& state, QdSampler*& made) override {
    return status_of([&] {
      // A sampler keeps no state of its own: kernel::pass_value passes the filter of
      // QD_LINEAR_CLAMP for each of them, so another state could not be honoured.
      require(state == QD_LINEAR_CLAMP);
      made = objects_.make<sampler>();
    });
  }

  QdStatus CreateBuffer(uint32_t size, void* memory, QdBuffer*& made) override {
    // A buffer is laid out as a single row of `size` bytes without padding.
    return status_of(
        [&] { made = objects_.make<host_resource<QdBuffer>>(gpu_, buffer_layout(size), memory); });
  }

  QdStatus CreateSurface2D(uint32_t width, uint32_t height, QdFormat format,
                           QdSurface2D*& made) override {
    return status_of(
        [&] { made = objects_.make<device_surface>(gpu_, surface_layout(width, height, format)); });
  }

  QdStatus CreateSurface2DUP(uint32_t width, uint32_t height, QdFormat format, void* memory,
                             QdSurface2DUP*& made) override {
    return status_of([&] {
      const layout shape = surface_layout(width, height, format);
      made = objects_.make<host_resource<QdSurface2DUP>>(gpu_, shape, memory);
    });
  }

  QdStatus CreateLumbo(QdLumbo*& made) override {
    return status_of([&] { made = objects_.make<lumbo>(gpu_, objects_); });
  }

  QdStatus CreateQueue(QdQueue*& made) override {
    // Every call returns the same member, which is not in `objects_` and lives as long as the
    // device.
    made = &queue_;
    return QD_SUCCESS;
  }

  // Samplers read a surface's own memory, so its index serves.
  QdStatus CreateSamplerView(QdResource* surface, const QdIndex*& index) override {
    return status_of([&] { objects_.get<QdResource>(surface).GetIndex(index); });
  }

 private:
  QdStatus ReleaseObject(QdObject* released) override {
    return status_of([&] { objects_.release(released); });
  }

  // The order matters: the queue and the objects refer to `gpu_`, and members are destroyed in
  // reverse, so it has to come first.
  processor gpu_;
  registry objects_;
  queue queue_{gpu_, objects_};
};

}  // namespace
}  // namespace kob::runtime

#ifdef _WIN32
#define QD_EXPORT extern "C" __declspec(dllexport)
#else
#define QD_EXPORT extern "C" __attribute__((visibility("default")))
#endif

using namespace kob::runtime;

// Where OpenCL or a usable device is missing, the constructor throws; the caller gets QD_NO_DEVICE
// and both outputs stay unset.
QD_EXPORT QdStatus CreateQdDevice(QdDevice** made, uint32_t* version, void* /*options*/) {
  return status_of([&] {
    require(made != nullptr && version != nullptr);
    *made = new device;
    *version = QD_VERSION;
  });
}

QD_EXPORT QdStatus DestroyQdDevice(QdDevice** destroyed) {
  if (destroyed == nullptr) return QD_INVALID_ARGUMENT;
  // The caller's pointer is cleared, so a second call deletes null, which does nothing. The cast
  // makes ~device run whether or not the interface has a virtual destructor.
  delete static_cast<device*>(std::exchange(*destroyed, nullptr));
  return QD_SUCCESS;
}
