#pragma once

#include <array>
#include <optional>
#include <variant>
#include <vector>

#include "runtime/program.h"
#include "runtime/storage.h"

namespace kob::runtime {

class sampler final : public indexed<QdSampler>, public object {};

struct grid_size {
  uint32_t columns;
  uint32_t rows;
};

class kernel final : public QdKernel, public object {
 public:
  kernel(const processor& gpu, const registry& objects, const program& code, const char* name);

  QdStatus SetThreadCount(uint32_t count) override;
  QdStatus SetArgument(uint32_t position, uint32_t size, const void* value) override;
  QdStatus SetThreadArgument(uint32_t thread, uint32_t position, uint32_t size,
                             const void* value) override;

  // Enqueues the kernel with the transfers that it needs. Without a grid the threads form a row.
  void launch(std::optional<grid_size> grid);

  // For the runtime's own kernels: a work-item for each element of `area`, over device surfaces.
  void launch_over(const layout& area, std::initializer_list<const storage*> surfaces);

 private:
  enum class role { value, per_thread, read_only, writable };
  using scalar = uint32_t;  // the bits of an int or a float

  // An argument as the host counts them. A surface takes two of OpenCL's: its bytes and its layout.
  struct parameter {
    role kind;
    cl_uint slot;
    std::variant<std::monostate, scalar, QdIndex, std::vector<scalar>> argument;

    bool is_surface() const { return kind == role::read_only || kind == role::writable; }

    template <typename T>
    const T& as() const {
      require(std::holds_alternative<T>(argument));
      return std::get<T>(argument);
    }
  };

  role role_of(cl_uint slot) const;
  parameter& parameter_at(uint32_t position);
  const storage& storage_of(const parameter& surface) const;

  void pass(cl_uint slot, const auto& value);
  void pass_value(const parameter& value);
  void pass_surface(cl_uint slot, const storage& surface);
  [[nodiscard]] cl_owner<cl_mem> pass_table(const parameter& per_thread);
  void enqueue(grid_size threads);

  const processor& gpu_;
  const registry& objects_;
  cl_owner<cl_kernel> kernel_;
  std::array<size_t, 3> thread_shape_;  // work-items
  std::vector<parameter> parameters_;
  uint32_t thread_count_ = 0;
};

}  // namespace kob::runtime
