// For the benchmarks and the trainers; the tests do without OpenCV.
#pragma once

#include <opencv2/core.hpp>

#include "tests/support/picture.h"

namespace kob::test {

// The picture's own bytes as OpenCV takes them: 4:2:0 images as one tall plane.
inline cv::Mat as_mat(const picture& image) {
  const int rows = is_420(image->format) ? image->height * 3 / 2 : image->height;
  return {rows, image->width, CV_8UC(bytes_per_pixel(image->format)), image->data,
          static_cast<size_t>(image->stride)};
}

}  // namespace kob::test
