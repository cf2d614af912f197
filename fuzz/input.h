// Turns a fuzzer's bytes into arguments that are mostly plausible, so that calls reach the engines,
// and now and then as hostile as a caller can be.
#pragma once

#include <fuzzer/FuzzedDataProvider.h>

#include "tests/support/picture.h"

namespace kob::fuzz {

class input {
 public:
  // The size also chooses the SIMD level that the kernels run at.
  input(const uint8_t* data, size_t size);

  // An exhausted input gives the lowest value of each range, and false.
  bool exhausted() { return bytes_.remaining_bytes() == 0; }
  int32_t between(int32_t low, int32_t high) { return bytes_.ConsumeIntegralInRange(low, high); }
  bool one_in(int n) { return between(1, n) == n; }
  std::vector<uint8_t> bytes(size_t count) { return bytes_.ConsumeBytes<uint8_t>(count); }

  template <typename T>
  T one_of(std::initializer_list<T> choices) {
    return std::data(choices)[between(0, static_cast<int>(choices.size()) - 1)];
  }

  // Usually within the range; sometimes any 32-bit value, the limits above all.
  int32_t around(int32_t low, int32_t high);

  // Usually in or near an image of that size.
  kob_point point(int width, int height);
  kob_rect rect(int width, int height);

  // A view of the bundled portrait (the whole of it when exhausted), noise, or one flat value, with
  // any row padding.
  test::picture picture(int width, int height, kob_image_format format);

  // Of any format, and any size up to the limit.
  test::picture picture(int max_side);

  // Usually the picture's own record. Sometimes one with wrong fields, which a check can tell.
  kob_image record_of(const test::picture& picture);

 private:
  FuzzedDataProvider bytes_;
};

// Stops the fuzzer when a promise of the interface is broken.
inline void require(bool promise) {
  if (!promise) __builtin_trap();
}

}  // namespace kob::fuzz
