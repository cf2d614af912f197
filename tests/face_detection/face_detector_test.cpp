#include "module/engines/face_detection/face_detector.h"

#include <gtest/gtest.h>

#include "tests/support/heap_monitor.h"
#include "tests/support/picture.h"

namespace kob::face_detection {
namespace {

// A handle starts out with the classifiers of every pose, so only a bare detector can lack some.
TEST(FaceDetector, RepeatingPosesThatRanOutOfMemoryBringsInTheMissingOnes) {
  constexpr fd_job upright = {0, 0};
  const test::picture head = test::picture::photo("astronaut")
                                 .cropped({124, 19, 324, 219})
                                 .resized(100, 100)
                                 .converted(kob_image_format_gray);
  test::heap_monitor heap;
  face_detector detector;
  ASSERT_EQ(detector.construct(pose_flag({rop_step, 0}), 0.3f, 1), kob_success);
  heap.fail_allocation(0);
  ASSERT_EQ(detector.set_rop_rip(pose_flag(upright)), kob_err_general);
  ASSERT_EQ(detector.set_rop_rip(pose_flag(upright)), kob_success);

  job_list jobs;
  jobs.push_back(upright);
  face_list faces;
  ASSERT_EQ(detector.detect(jobs, *head, faces), kob_success);
  EXPECT_EQ(faces.size(), 1u);
}

}  // namespace
}  // namespace kob::face_detection
