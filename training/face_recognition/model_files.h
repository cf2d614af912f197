#pragma once

#include "training/common/files.h"

namespace kob::training {

// A model is stored as the library's own record of it.
template <typename Model>
std::span<const uint8_t> bytes_of(const Model& model) {
  static_assert(std::is_trivially_copyable_v<Model>);
  return {reinterpret_cast<const uint8_t*>(&model), sizeof model};
}

}  // namespace kob::training
