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

  // Whether it is a GPU that works in the host's own memory.
  bool is_integrated() const;

  // Returns when no work is pending, whatever became of it.
  void drain() const { cl().Finish(commands()); }

 private:
  cl_device_id id_;
  cl_owner<cl_context> context_;
  cl_owner<cl_command_queue> commands_;
};

}  // namespace kob::runtime
