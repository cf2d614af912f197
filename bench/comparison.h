// A benchmark is a comparison: one job, done by kob and by a peer, in turns, on one thread each.
#pragma once

#include <functional>
#include <opencv2/core.hpp>
#include <string>

#include "tests/support/picture.h"

namespace kob::bench {

// Each function does the job once. What it captures lives as long as the comparison runs.
struct contenders {
  std::function<void()> ours;
  std::function<void()> peer;
};

// Puts a comparison into the table; define one at namespace scope. The library's peak memory is
// counted over `prepare` and a first run.
struct comparison {
  comparison(const std::string& job, const std::string& peer, std::function<contenders()> prepare);
};

// Throws on a failure, so that no refused call is timed.
int32_t checked(int32_t result);

// The picture's own bytes as OpenCV takes them: 4:2:0 images as one tall plane.
cv::Mat as_mat(const test::picture& picture);

}  // namespace kob::bench
