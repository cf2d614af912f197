#pragma once

#include <bit>
#include <cstdint>
#include <span>

namespace kob::face_recognition {

// An embedded file as the record that its trainer wrote.
template <typename Model>
const Model& stored_model(std::span<const uint8_t> bytes) {
  static_assert(std::endian::native == std::endian::little);
  return *reinterpret_cast<const Model*>(bytes.data());
}

}  // namespace kob::face_recognition
