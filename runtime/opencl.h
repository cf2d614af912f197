// OpenCL 1.2, looked up in the system's ICD loader on first use. Nothing links against it, so the
// runtime builds from the headers alone and answers QD_NO_DEVICE where OpenCL is missing.
#pragma once

#define CL_TARGET_OPENCL_VERSION 120
#include <CL/cl.h>

#include <memory>
#include <string>

#include "runtime/failure.h"

namespace kob::runtime {

struct opencl_api {
  void* library;

  void* find(const char* name) const;

// NOLINTBEGIN(bugprone-macro-parentheses): the argument is a declarator
#define KOB_OPENCL_ENTRY(name) \
  decltype(&cl##name) name = reinterpret_cast<decltype(&cl##name)>(find("cl" #name))
  KOB_OPENCL_ENTRY(GetPlatformIDs);
  KOB_OPENCL_ENTRY(GetDeviceIDs);
  KOB_OPENCL_ENTRY(GetDeviceInfo);
  KOB_OPENCL_ENTRY(CreateContext);
  KOB_OPENCL_ENTRY(ReleaseContext);
  KOB_OPENCL_ENTRY(CreateCommandQueue);
  KOB_OPENCL_ENTRY(ReleaseCommandQueue);
  KOB_OPENCL_ENTRY(CreateProgramWithSource);
  KOB_OPENCL_ENTRY(BuildProgram);
  KOB_OPENCL_ENTRY(GetProgramBuildInfo);
  KOB_OPENCL_ENTRY(ReleaseProgram);
  KOB_OPENCL_ENTRY(CreateKernel);
  KOB_OPENCL_ENTRY(GetKernelInfo);
  KOB_OPENCL_ENTRY(GetKernelArgInfo);
  KOB_OPENCL_ENTRY(GetKernelWorkGroupInfo);
  KOB_OPENCL_ENTRY(SetKernelArg);
  KOB_OPENCL_ENTRY(ReleaseKernel);
  KOB_OPENCL_ENTRY(CreateBuffer);
  KOB_OPENCL_ENTRY(ReleaseMemObject);
  KOB_OPENCL_ENTRY(EnqueueFillBuffer);
  KOB_OPENCL_ENTRY(EnqueueWriteBuffer);
  KOB_OPENCL_ENTRY(EnqueueReadBuffer);
  KOB_OPENCL_ENTRY(EnqueueReadBufferRect);
  KOB_OPENCL_ENTRY(EnqueueNDRangeKernel);
  KOB_OPENCL_ENTRY(EnqueueMarkerWithWaitList);
  KOB_OPENCL_ENTRY(WaitForEvents);
  KOB_OPENCL_ENTRY(ReleaseEvent);
  KOB_OPENCL_ENTRY(Flush);
  KOB_OPENCL_ENTRY(Finish);
#undef KOB_OPENCL_ENTRY
  // NOLINTEND(bugprone-macro-parentheses)
};

const opencl_api& cl();

// Throws unless `result` is CL_SUCCESS.
void check(cl_int result);

inline void wait_for(cl_event event) { check(cl().WaitForEvents(1, &event)); }

struct cl_releaser {
  void operator()(cl_context context) const { cl().ReleaseContext(context); }
  void operator()(cl_command_queue queue) const { cl().ReleaseCommandQueue(queue); }
  void operator()(cl_program program) const { cl().ReleaseProgram(program); }
  void operator()(cl_kernel kernel) const { cl().ReleaseKernel(kernel); }
  void operator()(cl_mem memory) const { cl().ReleaseMemObject(memory); }
  void operator()(cl_event event) const { cl().ReleaseEvent(event); }
};

template <typename Handle>
using cl_owner = std::unique_ptr<std::remove_pointer_t<Handle>, cl_releaser>;

// Calls one of the clCreate functions, less its last argument.
auto create(auto function, auto... arguments) {
  cl_int result = CL_SUCCESS;
  const auto made = function(arguments..., &result);
  check(result);
  return cl_owner<std::remove_const_t<decltype(made)>>(made);
}

// These call one of the clGet…Info functions, less its last three arguments.
template <typename Value>
Value query(auto function, auto... arguments) {
  Value value{};
  check(function(arguments..., sizeof value, &value, nullptr));
  return value;
}

std::string query_text(auto function, auto... arguments) {
  size_t size = 0;
  check(function(arguments..., 0, nullptr, &size));
  std::string text(size, '\0');
  check(function(arguments..., size, text.data(), nullptr));
  return text.substr(0, text.find('\0'));
}

}  // namespace kob::runtime
