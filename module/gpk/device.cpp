/*
 * Loads an engine's program, makes kernels from it and takes the device down.
 */
#include "module/gpk/device.h"

namespace kob::gpk {

QdStatus device::load_program(std::span<const uint8_t> code) {
  return device_->LoadProgram(code.data(), code.size(), program_.from(*device_), nullptr);
}

void device::unload_runtime() {
  destroy();
  kob_gpk_unload(&module_);
}

QdStatus device::create_kernel(const char* name, handle<QdKernel>& kernel) const {
  return device_->CreateKernel(program_.get(), name, kernel.from(*device_), nullptr);
}

void device::destroy() {
  // The handle releases the program through the device, so it must be emptied while the device
  // exists.
  program_.reset();
  if (device_ != nullptr) module_.destroy_device(&device_);
}

}  // namespace kob::gpk
