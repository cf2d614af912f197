#pragma once

#include <span>

#include "runtime/processor.h"
#include "runtime/registry.h"

namespace kob::runtime {

// OpenCL C, compiled behind the prelude.
class program final : public QdProgram, public object {
 public:
  program(const processor& gpu, std::span<const uint8_t> code);

  cl_program get() const { return program_.get(); }

 private:
  cl_owner<cl_program> program_;
};

}  // namespace kob::runtime
