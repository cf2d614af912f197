// A kernel's arguments, by their types.
#pragma once

#include <concepts>

#include "core/failure.h"
#include "module/gpk/handle.h"

namespace kob::gpk {

template <typename Value>
requires std::same_as<Value, int32_t> || std::same_as<Value, float> || std::same_as<Value, QdIndex>
    QdStatus set_argument(QdKernel& kernel, uint32_t position, const Value& value) {
  return kernel.SetArgument(position, sizeof value, &value);
}

template <std::derived_from<QdResource> Resource>
QdStatus set_argument(QdKernel& kernel, uint32_t position, const handle<Resource>& resource) {
  const QdIndex* index = nullptr;
  KOB_PASS(resource->GetIndex(index));
  return set_argument(kernel, position, *index);
}

// Stands for the view through which a sampler reads a surface.
struct sampler_view {
  QdDevice& device;
  QdResource& surface;
};

inline QdStatus set_argument(QdKernel& kernel, uint32_t position, const sampler_view& view) {
  const QdIndex* index = nullptr;
  KOB_PASS(view.device.CreateSamplerView(&view.surface, index));
  return set_argument(kernel, position, *index);
}

// Sets the thread count and the arguments from 0 on, up to the first failure.
QdStatus bind(QdKernel& kernel, int threads, const auto&... arguments) {
  QdStatus status = kernel.SetThreadCount(threads);
  uint32_t position = 0;
  ((status = status == QD_SUCCESS ? set_argument(kernel, position++, arguments) : status), ...);
  return status;
}

}  // namespace kob::gpk
