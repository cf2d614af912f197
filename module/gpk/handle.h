// Ownership of the runtime's objects. Declare a handle after its device, and a surface or buffer
// after the memory under it, so that each goes first.
#pragma once

#include <utility>

#include "core/buffer.h"
#include "module/gpk/qd_runtime.h"

namespace kob::gpk {

template <typename Object, typename Maker = QdDevice>
class handle {
 public:
  handle() = default;
  handle(handle&& other) noexcept { *this = std::move(other); }
  handle& operator=(handle&& other) noexcept {
    reset();
    maker_ = other.maker_;
    object_ = std::exchange(other.object_, nullptr);
    return *this;
  }
  ~handle() { reset(); }

  // Empties the handle and lends its variable to a create: device.CreateTask(task.from(device)).
  Object*& from(Maker& maker) {
    reset();
    maker_ = &maker;
    return object_;
  }

  void reset() {
    if (object_ != nullptr) maker_->Release(object_);
  }

  explicit operator bool() const { return object_ != nullptr; }
  Object* get() const { return object_; }
  Object& operator*() const { return *object_; }
  Object* operator->() const { return object_; }

 private:
  Maker* maker_ = nullptr;
  Object* object_ = nullptr;
};

using event = handle<QdEvent, QdQueue>;

// Memory that a surface or buffer can lie over.
using host_memory = buffer<uint8_t, QD_HOST_ALIGNMENT>;

}  // namespace kob::gpk
