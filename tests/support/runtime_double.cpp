/*
 * Stands between the library and its GPU runtime, to record calls, refuse a chosen one and count
 * what is alive. While a runtime_double lives, the wrapped loader functions hand out entry points
 * from here, and the device that they create wraps the real runtime's objects in proxies. A
 * proxy's operation asks admit() first, then unwraps its arguments and calls the real object. The
 * real device is shared by all proxies and outlives them. The double must outlive the devices it
 * hands out, because the hooks use `current` unchecked.
 */
#include "tests/support/runtime_double.h"

#include <map>
#include <memory>
#include <stdexcept>
#include <utility>

#include "module/gpk/loader.h"

extern "C" {
void* __real_kob_platform_dlopen(const char* file_name);
void* __real_kob_platform_dlsym(void* handle, const char* name);
void __real_kob_platform_dlclose(void* handle);
}

namespace kob::test {
namespace {

// Not per thread, so calls from other threads reach the double too. Doubles do not nest: when one
// ends, none is current.
runtime_double* current = nullptr;

}  // namespace

runtime_double::runtime_double() { current = this; }
runtime_double::~runtime_double() { current = nullptr; }

void runtime_double::fail_call(int n, std::string_view name) {
  // Counts only calls that match `name`, or all calls when it is empty; 0 refuses the next one.
  calls_until_failure_ = n;
  failing_name_ = name;
  failed_call_.clear();
}

std::vector<std::string> runtime_double::take_calls() { return std::exchange(calls_, {}); }

struct runtime_hooks {
  static bool admit(const char* name) {
    // Noted before the decision, so a refused call is in the list as well.
    current->calls_.emplace_back(name);
    const bool watched = current->failing_name_.empty() || current->failing_name_ == name;
    // Other names leave the counter alone. With 2, the matching calls that find 2 and 1 pass and
    // the one that finds 0 is refused; after that the counter is negative, so later ones pass.
    if (!watched || current->calls_until_failure_-- != 0) return true;
    current->failed_call_ = name;
    return false;
  }

  static int& library_references() { return current->library_references_; }
  static int& live_devices() { return current->live_devices_; }
  static int& live_objects() { return current->live_objects_; }
  static int& objects_made() { return current->objects_made_; }
};

namespace {

// The body of a proxy's operation.
#define FORWARD(call) return runtime_hooks::admit(__func__) ? (call) : refused_status

template <typename Object>
struct proxy : Object {
  // Does not own the wrapped object: the device's table decides when that is released.
  explicit proxy(Object* wrapped) : real(wrapped) {}
  virtual ~proxy() = default;
  Object* real;
};

template <typename Object>
Object* unwrap(Object* object) {
  // The cast is unchecked, so the object must be one that this device wrapped. Null stays null,
  // for optional arguments such as the event to wait for.
  return object != nullptr ? static_cast<proxy<Object>*>(object)->real : nullptr;
}

template <typename Resource>
struct resource_proxy : proxy<Resource> {
  using proxy<Resource>::proxy;
  // Gives out the real object's index, so SetArgument can pass the bytes of a value on without
  // translating them.
  QdStatus GetIndex(const QdIndex*& index) override { FORWARD(this->real->GetIndex(index)); }
};

struct surface_proxy : resource_proxy<QdSurface2D> {
  using resource_proxy::resource_proxy;
  QdStatus WriteSurface(const uint8_t* memory, QdEvent* after, uint64_t size) override {
    FORWARD(real->WriteSurface(memory, unwrap(after), size));
  }
  QdStatus ReadSurface(uint8_t* memory, QdEvent* after, uint64_t size) override {
    FORWARD(real->ReadSurface(memory, unwrap(after), size));
  }
};

struct event_proxy : proxy<QdEvent> {
  using proxy::proxy;
  QdStatus Wait(uint32_t timeout) override {
    const QdStatus status = real->Wait(timeout);  // work that has failed is over too
    FORWARD(status);
  }
};

struct kernel_proxy : proxy<QdKernel> {
  using proxy::proxy;
  QdStatus SetThreadCount(uint32_t count) override { FORWARD(real->SetThreadCount(count)); }
  QdStatus SetArgument(uint32_t position, uint32_t size, const void* value) override {
    FORWARD(real->SetArgument(position, size, value));
  }
  QdStatus SetThreadArgument(uint32_t thread, uint32_t position, uint32_t size,
                             const void* value) override {
    FORWARD(real->SetThreadArgument(thread, position, size, value));
  }
};

struct task_proxy : proxy<QdTask> {
  using proxy::proxy;
  QdStatus AddKernel(QdKernel* kernel) override { FORWARD(real->AddKernel(unwrap(kernel))); }
  QdStatus Reset() override { FORWARD(real->Reset()); }
};

struct lumbo_proxy : proxy<QdLumbo> {
  using proxy::proxy;
  QdStatus SetParams(const QdLumboParams* params) override { FORWARD(real->SetParams(params)); }
  QdStatus SetControl(QdLumboSlot slot, uint32_t value) override {
    FORWARD(real->SetControl(slot, value));
  }
  QdStatus SetSurface(QdLumboSlot slot, QdSurface2D* surface) override {
    FORWARD(real->SetSurface(slot, unwrap(surface)));
  }
};

// The real device and its programs, for the life of the process.
struct real_runtime {
  real_runtime() {
    // Uses the real loader functions, since the wrapped ones would lead back to the double that is
    // current now.
    void* library = __real_kob_platform_dlopen(kob_gpk_library_name());
    auto* create =
        reinterpret_cast<QdCreateEntry*>(__real_kob_platform_dlsym(library, "CreateQdDevice"));
    uint32_t version = 0;
    if (create == nullptr || create(&device, &version, nullptr) != QD_SUCCESS) {
      throw std::runtime_error("There is no GPU runtime, or no OpenCL device");
    }
    device->CreateQueue(queue);
  }

  QdDevice* device = nullptr;
  QdQueue* queue = nullptr;
  // By the address of the code, so that a program is built once however many devices load it. The
  // code must therefore stay in place and unchanged.
  std::map<const void*, QdProgram*> programs;
};

real_runtime& real() {
  // Never deleted, so no destructor runs at exit, when the runtime's own statics may already be
  // gone. If the constructor throws, the next call tries again.
  static auto* const runtime = new real_runtime;
  return *runtime;
}

class device_proxy final : public QdDevice, public QdQueue {
 public:
  ~device_proxy() {
    // Gives back what the library has not released. live_objects() is not lowered for these, so a
    // test can still see the leak.
    for (auto& [handle, entry] : objects_) real_.Release(entry.real);
  }

  QdStatus QueryCapability(QdCapability capability, uint32_t& size, void* value) override {
    FORWARD(real_.QueryCapability(capability, size, value));
  }
  QdStatus QuerySurfaceLayout(uint32_t width, uint32_t height, QdFormat format, uint32_t& pitch,
                              uint32_t& size) override {
    FORWARD(real_.QuerySurfaceLayout(width, height, format, pitch, size));
  }
  QdStatus LoadProgram(const void* code, uint32_t size, QdProgram*& made, const char*) override {
    FORWARD(load_once(code, size, made));
  }
  QdStatus CreateKernel(QdProgram* code, const char* name, QdKernel*& made, const char*) override {
    FORWARD(wrap<kernel_proxy>(real_.CreateKernel(unwrap(code), name, made, nullptr), made));
  }
  QdStatus CreateTask(QdTask*& made) override {
    FORWARD(wrap<task_proxy>(real_.CreateTask(made), made));
  }
  QdStatus CreateThreadSpace(uint32_t columns, uint32_t rows, QdThreadSpace*& made) override {
    FORWARD(wrap<proxy<QdThreadSpace>>(real_.CreateThreadSpace(columns, rows, made), made));
  }
  QdStatus CreateSampler(const QdSamplerState& state, QdSampler*& made) override {
    FORWARD(wrap<resource_proxy<QdSampler>>(real_.CreateSampler(state, made), made));
  }
  QdStatus CreateBuffer(uint32_t size, void* memory, QdBuffer*& made) override {
    FORWARD(wrap<resource_proxy<QdBuffer>>(real_.CreateBuffer(size, memory, made), made));
  }
  QdStatus CreateSurface2D(uint32_t width, uint32_t height, QdFormat format,
                           QdSurface2D*& made) override {
    FORWARD(wrap<surface_proxy>(real_.CreateSurface2D(width, height, format, made), made));
  }
  QdStatus CreateSurface2DUP(uint32_t width, uint32_t height, QdFormat format, void* memory,
                             QdSurface2DUP*& made) override {
    FORWARD(wrap<resource_proxy<QdSurface2DUP>>(
        real_.CreateSurface2DUP(width, height, format, memory, made), made));
  }
  QdStatus CreateLumbo(QdLumbo*& made) override {
    FORWARD(wrap<lumbo_proxy>(real_.CreateLumbo(made), made));
  }
  // The device is its own queue, so this makes no object and the counts stay as they are.
  QdStatus CreateQueue(QdQueue*& made) override { FORWARD((made = this, QD_SUCCESS)); }
  QdStatus CreateSamplerView(QdResource* surface, const QdIndex*& index) override {
    // Looked up by address because unwrap() would need the exact type: the proxy of a surface is a
    // proxy<QdSurface2D>, not a proxy<QdResource>.
    FORWARD(real_.CreateSamplerView(static_cast<QdResource*>(objects_.at(surface).real), index));
  }

  // A refused enqueue gives the real one nothing to run, so that it fails in its own manner.
  QdStatus Enqueue(QdTask* task, QdEvent*& event, const QdThreadSpace* grid) override {
    if (!runtime_hooks::admit(__func__)) return refuse_enqueue();
    // The const is cast away only because unwrap() takes a plain pointer.
    auto* real_grid = unwrap(const_cast<QdThreadSpace*>(grid));
    return wrap<event_proxy>(queue_.Enqueue(unwrap(task), event, real_grid), event);
  }
  QdStatus EnqueueCopyCPUToGPU(QdSurface2D* surface, const uint8_t* memory,
                               QdEvent*& event) override {
    if (!runtime_hooks::admit(__func__)) return refuse_enqueue();
    return wrap<event_proxy>(queue_.EnqueueCopyCPUToGPU(unwrap(surface), memory, event), event);
  }
  QdStatus EnqueueLumbo(QdLumbo* unit, QdEvent*& event) override {
    if (!runtime_hooks::admit(__func__)) return refuse_enqueue();
    return wrap<event_proxy>(queue_.EnqueueLumbo(unwrap(unit), event), event);
  }
  QdStatus Release(QdEvent*& event) override { return QdDevice::Release(event); }

 private:
  struct entry {
    // Although typed void, it remembers how to destroy the proxy type it was made with.
    std::shared_ptr<void> proxy;
    QdObject* real;  // NULL when it outlives the proxy
  };

  // Replaces the real object that a create has just made by its proxy.
  template <typename Proxy, typename Object>
  QdStatus wrap(QdStatus status, Object*& object) {
    // After a failure nothing is registered or counted, and `object` stays as the real call left
    // it.
    if (status != QD_SUCCESS) return status;
    const auto made = std::make_shared<Proxy>(object);
    objects_[made.get()] = {made, object};
    object = made.get();
    ++runtime_hooks::live_objects();
    // Events count as live objects but not as made ones.
    if (!std::is_same_v<Object, QdEvent>) ++runtime_hooks::objects_made();
    return QD_SUCCESS;
  }

  QdStatus load_once(const void* code, uint32_t size, QdProgram*& made) {
    // A reference to the slot in the map, which starts as null, so a successful load is kept for
    // later devices.
    QdProgram*& kept = real().programs[code];
    const QdStatus status = kept ? QD_SUCCESS : real_.LoadProgram(code, size, kept, nullptr);
    // Each load gets a new proxy, even of a kept program. Only the table's pointer is cleared, so
    // that releasing the proxy spares the shared program; the proxy's own `real` still serves
    // CreateKernel.
    if (wrap<proxy<QdProgram>>(status, made = kept) == QD_SUCCESS) objects_[made].real = nullptr;
    return status;
  }

  QdStatus refuse_enqueue() {
    QdEvent* none = nullptr;
    queue_.Enqueue(nullptr, none, nullptr);
    return refused_status;
  }

  QdStatus ReleaseObject(QdObject* object) override {
    // at() throws for an object that is not in the table, such as one released before.
    const QdStatus status = real_.Release(objects_.at(object).real);
    // Destroys the proxy, whatever the real release answered, so `object` must not be used from
    // here on.
    objects_.erase(object);
    --runtime_hooks::live_objects();
    return status;
  }

  // The first device proxy starts the real runtime here, and its creation throws when there is
  // none.
  QdDevice& real_ = *real().device;
  QdQueue& queue_ = *real().queue;
  std::map<const QdObject*, entry> objects_;
};

QdStatus CreateQdDevice(QdDevice** device, uint32_t* version, void*) {
  // A refusal leaves both outputs unwritten and counts no device.
  if (!runtime_hooks::admit(__func__)) return refused_status;
  *device = new device_proxy;
  *version = current->version;
  ++runtime_hooks::live_devices();
  return QD_SUCCESS;
}

QdStatus DestroyQdDevice(QdDevice** device) {
  // Clears the caller's pointer before the delete. A destroy does not ask admit(), so it is
  // neither listed nor refused.
  delete static_cast<device_proxy*>(std::exchange(*device, nullptr));
  --runtime_hooks::live_devices();
  return QD_SUCCESS;
}

}  // namespace
}  // namespace kob::test

using namespace kob::test;

extern "C" {

void* __wrap_kob_platform_dlopen(const char* file_name) {
  if (current == nullptr) return __real_kob_platform_dlopen(file_name);
  // Acts as a machine without the runtime, and takes no reference.
  if (!current->installed) return nullptr;
  ++runtime_hooks::library_references();
  // The handle only has to be non-null, as the wrapped dlsym does not look at it while a double is
  // current.
  return current;
}

void* __wrap_kob_platform_dlsym(void* handle, const char* name) {
  if (current == nullptr) return __real_kob_platform_dlsym(handle, name);
  // Comes first, so that a test can hide either of the two entry points below.
  if (current->missing_entry == name) return nullptr;
  if (name == std::string_view("CreateQdDevice")) return reinterpret_cast<void*>(CreateQdDevice);
  if (name == std::string_view("DestroyQdDevice")) return reinterpret_cast<void*>(DestroyQdDevice);
  return nullptr;
}

void __wrap_kob_platform_dlclose(void* handle) {
  // A handle from the double must be closed while the double lives, or it would go to the real
  // dlclose.
  if (current == nullptr) return __real_kob_platform_dlclose(handle);
  if (handle != nullptr) --runtime_hooks::library_references();
}
}
