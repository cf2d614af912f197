#pragma once

#include "runtime/opencl.h"

namespace kob::runtime {

// An OpenCL device with a context and one in-order queue: a GPU if there is one, else any other.
class processor {
 public:
  processor();

  cl_device_id id() const { return id_; }
  cl_context context() const { return context_.get(); }
  cl_command_queue commands() const { return commands_.get(); }

  uint32_t frequency_mhz() const;

  // These enqueue a transfer of a buffer's first `size` bytes, which may be none.
  void write(cl_mem memory, size_t size, const void* source, cl_bool blocking) const;
  void read(cl_mem memory, size_t size, void* destination) const;

  // Returns when no work is pending, whatever became of it.
  void drain() const { cl().Finish(commands()); }

 private:
  cl_device_id id_;
  cl_owner<cl_context> context_;
  cl_owner<cl_command_queue> commands_;
  mutable cl_owner<cl_event> last_read_;  // empty once it was waited for
};

}  // namespace kob::runtime
