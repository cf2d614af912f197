#pragma once

#include <opencv2/core/utility.hpp>

// Null unless the system's BLAS is OpenBLAS.
extern "C" [[gnu::weak]] void openblas_set_num_threads(int count);

namespace kob::test {

// OpenCV hands matrix products to the system's BLAS, whose threads it does not govern. On a busy
// machine they spin while they wait for each other, and make a peer look many times slower.
inline void keep_peers_on_one_thread() {
  cv::setNumThreads(1);
  if (openblas_set_num_threads) openblas_set_num_threads(1);
}

}  // namespace kob::test
