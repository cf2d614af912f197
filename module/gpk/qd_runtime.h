// The objects of the GPU runtime: all that the library and runtime/ know of each other.
//
// A device makes every object into the caller's variable, and takes along whatever is left of them
// when it is destroyed. One thread uses a device at a time. Callers may rely on this:
//  1. Work runs in the order in which it was enqueued; a wait covers all earlier work too.
//  2. An enqueue takes the task's kernels and their arguments as they are at the call.
//  3. Releasing an event does not cancel its work.
//  4. A kernel sees what the host wrote to the memory under a surface or buffer before the enqueue,
//     and after the wait the host sees what the kernel wrote.
//  5. Releasing such a surface or buffer lets pending work finish. With none pending it leaves the
//     memory alone, which may then be gone already.
// Nothing is left pending after an enqueue that failed.
#pragma once

#include <cstdint>

using QdStatus = int32_t;

// The failures lie far from the engines' own codes, among which they travel.
inline constexpr QdStatus QD_SUCCESS = 0;
inline constexpr QdStatus QD_FAILURE = -1000;
inline constexpr QdStatus QD_NO_DEVICE = -1001;
inline constexpr QdStatus QD_INVALID_ARGUMENT = -1002;
inline constexpr QdStatus QD_OUT_OF_MEMORY = -1003;

inline constexpr uint32_t QD_VERSION = 400;
inline constexpr uint32_t QD_HOST_ALIGNMENT = 4096;  // bytes, of memory under a surface or buffer
inline constexpr uint32_t QD_WAIT_FOREVER = UINT32_MAX;
inline constexpr uint64_t QD_WHOLE_SURFACE = UINT64_MAX;

// A8 and NV12 surfaces of one width have the same pitch.
enum QdFormat : uint32_t {
  QD_FORMAT_A8 = 28,            // a byte per element
  QD_FORMAT_BYTES = 41,         // likewise, and rows have no padding
  QD_FORMAT_WORDS = 81,         // 16 bits per element
  QD_FORMAT_NV12 = 0x3231564E,  // the luma rows, then (height + 1) / 2 rows of chroma pairs
};

enum QdCapability : uint32_t { QD_CAPABILITY_FREQUENCY_MHZ = 22 };

// Names a surface, buffer or sampler in a kernel's argument.
struct QdIndex {
  uint64_t value;
};

struct QdSamplerState {
  uint32_t reducing_filter;
  uint32_t enlarging_filter;
  uint32_t address_u;
  uint32_t address_v;
  uint32_t address_w;

  bool operator==(const QdSamplerState&) const = default;
};

// Linear filters and clamped addresses: the one state that samplers have.
inline constexpr QdSamplerState QD_LINEAR_CLAMP = {2, 2, 3, 3, 3};

class QdObject {
 protected:
  ~QdObject() = default;
};

class QdProgram : public QdObject {};
class QdThreadSpace : public QdObject {};

// What a kernel takes by index. The index lives as long as the object.
class QdResource : public QdObject {
 public:
  virtual QdStatus GetIndex(const QdIndex*& index) = 0;
};

class QdSampler : public QdResource {};
class QdBuffer : public QdResource {};
class QdSurface2DUP : public QdResource {};  // over the caller's memory

class QdEvent : public QdObject {
 public:
  // `timeout` is QD_WAIT_FOREVER.
  virtual QdStatus Wait(uint32_t timeout) = 0;
};

// A surface in the device's memory, zero at first. Both copies come after all enqueued work and are
// done on return; `after` is NULL, and `size` is QD_WHOLE_SURFACE or the bytes at `memory`.
class QdSurface2D : public QdResource {
 public:
  // `memory` has the layout of QuerySurfaceLayout().
  virtual QdStatus WriteSurface(const uint8_t* memory, QdEvent* after, uint64_t size) = 0;

  // Gives rows of `width` elements without padding; of NV12, height + height / 2 of them.
  virtual QdStatus ReadSurface(uint8_t* memory, QdEvent* after, uint64_t size) = 0;
};

// An argument is a QdIndex (8 bytes) or a scalar (4 bytes), and stays until it is set again.
class QdKernel : public QdObject {
 public:
  virtual QdStatus SetThreadCount(uint32_t count) = 0;
  virtual QdStatus SetArgument(uint32_t position, uint32_t size, const void* value) = 0;

  // A scalar of one thread's own. The thread count is set first.
  virtual QdStatus SetThreadArgument(uint32_t thread, uint32_t position, uint32_t size,
                                     const void* value) = 0;
};

// Kernels that run one after the other.
class QdTask : public QdObject {
 public:
  virtual QdStatus AddKernel(QdKernel* kernel) = 0;
  virtual QdStatus Reset() = 0;
};

// The Lumbo unit's model of skin colour is an ellipse in the chroma plane for each class of luma.
// This is what the ellipses have in common.
struct QdLumboShape {
  uint8_t stages;  // QD_LUMBO_STAGES
  int8_t axis_u;   // the direction of the first axis, Q7
  int8_t axis_v;
  uint8_t reserved_1[113];
  uint8_t outputs;  // QD_LUMBO_OUTPUTS
  uint8_t reserved_2[43];
  uint8_t falloff[128];  // the weight, Q7, by the squared distance from the centre in radii, Q4
};

struct QdLumboEllipse {
  uint8_t centre_u;
  uint8_t centre_v;
  uint8_t radius_along;  // chroma levels, above 0
  uint8_t radius_across;
  uint8_t peak;  // the weight at the centre, Q7
};

inline constexpr uint8_t QD_LUMBO_STAGES = 0x07;
inline constexpr uint8_t QD_LUMBO_OUTPUTS = 0x03;
inline constexpr int QD_LUMBO_LUMA_CLASSES = 32;
inline constexpr int QD_LUMBO_NO_SKIN = 127;  // the lowest score

// Skin scoring reads blocks 2 and 3 only.
struct QdLumboParams {
  uint32_t flags;
  const void* block_1;            // 64 bytes
  const QdLumboShape* block_2;    // 288 bytes
  const QdLumboEllipse* block_3;  // 160 bytes: one for each class of luma
  const void* block_4;            // 2048 bytes
};

enum class QdLumboSlot : uint32_t { input, second, output, fourth };

// The video-enhancement unit. It scores each pixel of its NV12 input for skin colour, from 127 to
// 255, into the luma of its output.
class QdLumbo : public QdObject {
 public:
  // Copies what it needs.
  virtual QdStatus SetParams(const QdLumboParams* params) = 0;

  // A hint on how the slot's surface is used.
  virtual QdStatus SetControl(QdLumboSlot slot, uint32_t value) = 0;
  virtual QdStatus SetSurface(QdLumboSlot slot, QdSurface2D* surface) = 0;
};

// Belongs to its device and is never released.
class QdQueue {
 public:
  // A kernel's thread count is the size of `grid`. Without a grid the threads form a row.
  virtual QdStatus Enqueue(QdTask* task, QdEvent*& event, const QdThreadSpace* grid) = 0;

  // `memory` has the layout of QuerySurfaceLayout(), and is free again on return.
  virtual QdStatus EnqueueCopyCPUToGPU(QdSurface2D* surface, const uint8_t* memory,
                                       QdEvent*& event) = 0;
  virtual QdStatus EnqueueLumbo(QdLumbo* unit, QdEvent*& event) = 0;

  // Leaves `event` NULL, and ignores NULL.
  virtual QdStatus Release(QdEvent*& event) = 0;

 protected:
  ~QdQueue() = default;
};

// Sizes may be 0. `options` is NULL.
class QdDevice {
 public:
  // `size` is the bytes at `value`, which is a uint32_t.
  virtual QdStatus QueryCapability(QdCapability capability, uint32_t& size, void* value) = 0;
  virtual QdStatus QuerySurfaceLayout(uint32_t width, uint32_t height, QdFormat format,
                                      uint32_t& pitch, uint32_t& size) = 0;

  // A program is OpenCL C text in the manner of runtime/prelude.cl.
  virtual QdStatus LoadProgram(const void* code, uint32_t size, QdProgram*& program,
                               const char* options) = 0;
  virtual QdStatus CreateKernel(QdProgram* program, const char* name, QdKernel*& kernel,
                                const char* options) = 0;
  virtual QdStatus CreateTask(QdTask*& task) = 0;
  virtual QdStatus CreateThreadSpace(uint32_t columns, uint32_t rows, QdThreadSpace*& space) = 0;
  virtual QdStatus CreateSampler(const QdSamplerState& state, QdSampler*& sampler) = 0;
  virtual QdStatus CreateBuffer(uint32_t size, void* memory, QdBuffer*& buffer) = 0;
  virtual QdStatus CreateSurface2D(uint32_t width, uint32_t height, QdFormat format,
                                   QdSurface2D*& surface) = 0;

  // `memory` has the layout of QuerySurfaceLayout(). Surfaces may share memory.
  virtual QdStatus CreateSurface2DUP(uint32_t width, uint32_t height, QdFormat format, void* memory,
                                     QdSurface2DUP*& surface) = 0;
  virtual QdStatus CreateLumbo(QdLumbo*& unit) = 0;

  // These two are never released, and cost nothing however often they are asked for.
  virtual QdStatus CreateQueue(QdQueue*& queue) = 0;
  virtual QdStatus CreateSamplerView(QdResource* surface, const QdIndex*& index) = 0;

  // Leaves `object` NULL, and ignores NULL.
  template <typename Object>
  QdStatus Release(Object*& object) {
    const QdStatus status = object != nullptr ? ReleaseObject(object) : QD_SUCCESS;
    object = nullptr;
    return status;
  }

 protected:
  ~QdDevice() = default;

 private:
  virtual QdStatus ReleaseObject(QdObject* object) = 0;
};

// The runtime's two exports, CreateQdDevice and DestroyQdDevice. The second leaves the handle NULL.
using QdCreateEntry = QdStatus(QdDevice** device, uint32_t* version, void* options);
using QdDestroyEntry = QdStatus(QdDevice** device);
