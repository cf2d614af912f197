#include "runtime/processor.h"

#include <algorithm>
#include <vector>

namespace kob::runtime {
namespace {

// The work-items that a kernel may give one thread; see the prelude.
constexpr size_t largest_thread = 256;

// Calls one of the clGet…IDs functions, which fail rather than list nothing.
template <typename Id>
std::vector<Id> list(auto function, auto... arguments) {
  cl_uint count = 0;
  if (function(arguments..., 0, nullptr, &count) != CL_SUCCESS || count == 0) return {};
  std::vector<Id> ids(count);
  check(function(arguments..., count, ids.data(), nullptr));
  return ids;
}

bool is_gpu(cl_device_id id) {
  return (query<cl_device_type>(cl().GetDeviceInfo, id, CL_DEVICE_TYPE) & CL_DEVICE_TYPE_GPU) != 0;
}

bool is_usable(cl_device_id id) {
  return query<cl_bool>(cl().GetDeviceInfo, id, CL_DEVICE_AVAILABLE) &&
         query<cl_bool>(cl().GetDeviceInfo, id, CL_DEVICE_COMPILER_AVAILABLE) &&
         query<size_t>(cl().GetDeviceInfo, id, CL_DEVICE_MAX_WORK_GROUP_SIZE) >= largest_thread &&
         query_text(cl().GetDeviceInfo, id, CL_DEVICE_VERSION) >= "OpenCL 1.2";
}

cl_device_id find_device() {
  std::vector<cl_device_id> usable;
  for (cl_platform_id platform : list<cl_platform_id>(cl().GetPlatformIDs)) {
    for (cl_device_id id : list<cl_device_id>(cl().GetDeviceIDs, platform, CL_DEVICE_TYPE_ALL)) {
      if (is_usable(id)) usable.push_back(id);
    }
  }
  require(!usable.empty(), QD_NO_DEVICE);
  const auto gpu = std::find_if(usable.begin(), usable.end(), is_gpu);
  return gpu != usable.end() ? *gpu : usable.front();
}

// Chosen once, since drivers start up on the first search and not all of them do so thread-safely.
cl_device_id chosen_device() {
  static cl_device_id id = find_device();
  return id;
}

}  // namespace

processor::processor()
    : id_(chosen_device()),
      context_(create(cl().CreateContext, nullptr, 1, &id_, nullptr, nullptr)),
      commands_(create(cl().CreateCommandQueue, context(), id_, 0)) {}

uint32_t processor::frequency_mhz() const {
  return query<cl_uint>(cl().GetDeviceInfo, id_, CL_DEVICE_MAX_CLOCK_FREQUENCY);
}

// A driver may take the source's bytes at the call, ahead of the queue's order, so those that are
// still on their way to the host have to arrive first.
void processor::write(cl_mem memory, size_t size, const void* source, cl_bool blocking) const {
  if (size == 0) return;
  if (const auto read = std::move(last_read_)) wait_for(read.get());
  check(
      cl().EnqueueWriteBuffer(commands(), memory, blocking, 0, size, source, 0, nullptr, nullptr));
}

void processor::read(cl_mem memory, size_t size, void* destination) const {
  if (size == 0) return;
  cl_event done = nullptr;
  check(cl().EnqueueReadBuffer(commands(), memory, CL_FALSE, 0, size, destination, 0, nullptr,
                               &done));
  last_read_.reset(done);
}

}  // namespace kob::runtime
