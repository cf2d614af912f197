/*
 * Binds the host's arguments to an OpenCL kernel and enqueues it. The constructor sorts the
 * kernel's slots into parameters by role; the setters only store values on the host, and `launch`
 * passes them all afresh, so they persist from one launch to the next. The thread count has to be
 * set before per-thread arguments and before `launch`. `launch_over` uses neither the stored
 * arguments nor the thread count.
 */
#include "runtime/kernel.h"

#include <cstring>

namespace kob::runtime {
namespace {

template <typename T>
T read_value(uint32_t size, const void* value) {
  require(size == sizeof(T) && value != nullptr);
  T read;
  std::memcpy(&read, value, sizeof read);
  return read;
}

// Rounds up, so the last thread may reach past the edge: 100 elements at 16 per thread give (100 +
// 15) / 16 = 7 threads, or 112 work-items. `per_thread` must not be 0.
uint32_t threads_for(size_t elements, size_t per_thread) {
  return static_cast<uint32_t>((elements + per_thread - 1) / per_thread);
}

}  // namespace

kernel::kernel(const processor& gpu, const registry& objects, const program& code, const char* name)
    : gpu_(gpu),
      objects_(objects),
      kernel_(create(cl().CreateKernel, code.get(), name)),
      thread_shape_(query<decltype(thread_shape_)>(cl().GetKernelWorkGroupInfo, kernel_.get(),
                                                   gpu.id(), CL_KERNEL_COMPILE_WORK_GROUP_SIZE)) {
  const auto slots = query<cl_uint>(cl().GetKernelInfo, kernel_.get(), CL_KERNEL_NUM_ARGS);
  // The step looks at the parameter just added. A value in slot 0, a surface in 1 and 2 and a
  // table in 3 become positions 0, 1 and 2.
  for (cl_uint slot = 0; slot < slots; slot += parameters_.back().is_surface() ? 2 : 1) {
    parameters_.push_back({role_of(slot), slot});
  }
}

// Recognises what the prelude's macros declare.
kernel::role kernel::role_of(cl_uint slot) const {
  const auto info = cl().GetKernelArgInfo;
  const auto space = query<cl_kernel_arg_address_qualifier>(info, kernel_.get(), slot,
                                                            CL_KERNEL_ARG_ADDRESS_QUALIFIER);
  if (space == CL_KERNEL_ARG_ADDRESS_PRIVATE) return role::value;
  const std::string name = query_text(info, kernel_.get(), slot, CL_KERNEL_ARG_NAME);
  // Only the name tells a surface from a per-thread table, as both are pointers.
  if (!name.ends_with("_bytes")) return role::per_thread;
  const auto qualifiers =
      query<cl_kernel_arg_type_qualifier>(info, kernel_.get(), slot, CL_KERNEL_ARG_TYPE_QUALIFIER);
  return (qualifiers & CL_KERNEL_ARG_TYPE_CONST) != 0 ? role::read_only : role::writable;
}

kernel::parameter& kernel::parameter_at(uint32_t position) {
  require(position < parameters_.size());
  return parameters_[position];
}

QdStatus kernel::SetThreadCount(uint32_t count) {
  thread_count_ = count;
  return QD_SUCCESS;
}

QdStatus kernel::SetArgument(uint32_t position, uint32_t size, const void* value) {
  return status_of([&] {
    auto& argument = parameter_at(position).argument;
    // The size alone picks the kind of argument; a mismatch with the role shows at launch. A wrong
    // size throws before the assignment, so the former argument stays.
    if (size == sizeof(QdIndex)) {
      argument = read_value<QdIndex>(size, value);
    } else {
      argument = read_value<scalar>(size, value);
    }
  });
}

QdStatus kernel::SetThreadArgument(uint32_t thread, uint32_t position, uint32_t size,
                                   const void* value) {
  return status_of([&] {
    require(thread < thread_count_);
    auto& argument = parameter_at(position).argument;
    if (!std::holds_alternative<std::vector<scalar>>(argument)) argument = std::vector<scalar>();
    auto& table = std::get<std::vector<scalar>>(argument);
    // Follows the current thread count, with 0 for new entries: with 4 threads, setting thread 2
    // first gives {0, 0, value, 0}.
    table.resize(thread_count_);
    table[thread] = read_value<scalar>(size, value);
  });
}

void kernel::launch(std::optional<grid_size> grid) {
  const grid_size threads = grid.value_or(grid_size{thread_count_, 1});
  // Multiplied in 64 bits, since 65536 by 65536 would wrap to 0 in 32 and pass for an empty
  // launch.
  require(uint64_t{threads.columns} * threads.rows == thread_count_);
  // OpenCL 1.2 refuses an empty range, so a launch without threads succeeds here and enqueues
  // nothing.
  if (thread_count_ == 0) return;

  std::vector<cl_owner<cl_mem>> tables;  // once enqueued, OpenCL keeps them as long as it must
  for (const parameter& each : parameters_) {
    if (each.kind == role::value) pass_value(each);
    if (each.kind == role::per_thread) tables.push_back(pass_table(each));
    if (each.is_surface()) pass_surface(each.slot, storage_of(each));
  }
  enqueue(threads);
  // Comes after the enqueue, so that whatever this adds to the in-order queue follows the kernel.
  for (const parameter& each : parameters_) {
    if (each.kind == role::writable) storage_of(each).after_write();
  }
}

void kernel::launch_over(const layout& area, std::initializer_list<const storage*> surfaces) {
  if (area.size == 0) return;
  uint32_t position = 0;
  // Surfaces are matched by position, so the caller has to list them as the kernel declares them.
  for (const storage* surface : surfaces) pass_surface(parameter_at(position++).slot, *surface);
  enqueue({threads_for(area.width, thread_shape_[0]), threads_for(area.height, thread_shape_[1])});
}

void kernel::enqueue(grid_size threads) {
  const size_t work_items[] = {threads.columns * thread_shape_[0], threads.rows * thread_shape_[1]};
  check(cl().EnqueueNDRangeKernel(gpu_.commands(), kernel_.get(), 2, nullptr, work_items,
                                  thread_shape_.data(), 0, nullptr, nullptr));
}

const storage& kernel::storage_of(const parameter& surface) const {
  return objects_.get<storage>(surface.as<QdIndex>());
}

void kernel::pass(cl_uint slot, const auto& value) {
  // The sizeof of a reference is that of its referent, so `value` needs the very size of the
  // kernel's parameter.
  check(cl().SetKernelArg(kernel_.get(), slot, sizeof(decltype(value)), &value));
}

void kernel::pass_value(const parameter& value) {
  if (const auto* index = std::get_if<QdIndex>(&value.argument)) {
    // The result is dropped, since samplers hold no state to pass.
    objects_.get<sampler>(*index);
    pass(value.slot, QD_LINEAR_CLAMP.enlarging_filter);
  } else {
    pass(value.slot, value.as<scalar>());
  }
}

void kernel::pass_surface(cl_uint slot, const storage& surface) {
  const layout& shape = surface.shape();
  pass(slot, surface.memory());
  pass(slot + 1, cl_int3{{shape.width, shape.height, shape.pitch}});
  surface.before_use();
}

// The values are copied as the buffer is created, so the vector may go. SetKernelArg does not
// retain the buffer, so the caller has to hold the table until the kernel is enqueued.
cl_owner<cl_mem> kernel::pass_table(const parameter& per_thread) {
  auto values = per_thread.as<std::vector<scalar>>();
  // Fails if the thread count was raised after the table was last sized, say from 4 to 6. A lower
  // count leaves entries unused.
  require(values.size() >= thread_count_);
  auto table = create(cl().CreateBuffer, gpu_.context(), CL_MEM_READ_ONLY | CL_MEM_COPY_HOST_PTR,
                      values.size() * sizeof(scalar), values.data());
  pass(per_thread.slot, table.get());
  return table;
}

}  // namespace kob::runtime
