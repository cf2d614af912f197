#pragma once

#include <span>

#include "module/gpk/handle.h"
#include "module/gpk/loader.h"

namespace kob::gpk {

// A device with an engine's program. It comes up in three steps, whose failures each engine words
// in its own way. The runtime stays loaded when the device ends.
class device {
 public:
  device() = default;
  device(const device&) = delete;
  device& operator=(const device&) = delete;
  ~device() { destroy(); }

  kob_err load_runtime() { return kob_gpk_load(&module_); }
  QdStatus create(uint32_t& version) { return module_.create_device(&device_, &version, nullptr); }
  QdStatus load_program(std::span<const uint8_t> code);

  // Destroys the device and gives the runtime back.
  void unload_runtime();

  QdStatus create_kernel(const char* name, handle<QdKernel>& kernel) const;

  QdDevice* get() const { return device_; }
  QdDevice& operator*() const { return *device_; }
  QdDevice* operator->() const { return device_; }

 private:
  void destroy();

  kob_gpk_module module_{};
  QdDevice* device_ = nullptr;
  handle<QdProgram> program_;
};

}  // namespace kob::gpk
