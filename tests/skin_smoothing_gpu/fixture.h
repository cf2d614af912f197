#pragma once

#include <gtest/gtest.h>

#include "tests/support/gpu_smoothing.h"
#include "tests/support/runtime_double.h"

namespace kob::test {

inline constexpr kob_image_format nv12 = kob_image_format_nv12;
inline constexpr kob_image_format rgba32 = kob_image_format_rgba32;

// Through the double, engines share one compiled program.
class GpuSmoothing : public testing::Test {
 protected:
  // From a cheek on, so that the smallest shows skin and the largest, 200 × 160, its surroundings.
  static picture face(kob_image_format format, int width, int height, int padding = 0) {
    static const picture photo = picture::photo("astronaut").cropped({196, 110, 396, 270});
    return corner_of(photo.converted(format), width, height, padding);
  }

  runtime_double runtime;
};

inline constexpr skinmap_method_t every_skinmap_method[] = {
    skinmap_method_t::full, skinmap_method_t::half, skinmap_method_t::quarter,
    skinmap_method_t::quarter_on_gpu, skinmap_method_t::lumbo};

inline constexpr skinsmoother_settings_t cpu_settings = {
    .skinmap_method = skinmap_method_t::quarter,
    .smoothing_method = smoothing_method_t::cpu,
    .blend_method = blend_method_t::cpu,
    .gpu_resources = false};

}  // namespace kob::test
