/*
 * Checks how the poses to search are divided among the frames of a stream. A builder collects the
 * flags, the number of frames and a least amount per frame, and each call to the scheduler then
 * hands out the next share, going round when the poses run out.
 */
#include "module/engines/face_detection/scheduler.h"

#include <gtest/gtest.h>

#include "tests/support/log_capture.h"

namespace kob::face_detection {
namespace {

// Ignores what the setters report, so create has to notice a missing setting by itself.
owned<scheduler> every_pose_over(uint32_t frames, uint32_t least_amount = scheduler::one_job) {
  scheduler::builder builder;
  builder.set_min_scan_amount(least_amount);
  builder.set_rop_rip_flags(FD_ENTIRE_ROP_RIP_FLAGS);
  builder.set_num_rollover_frames(frames);
  return builder.create();
}

TEST(Scheduler, SharesTheJobsOutInWholeNumbers) {
  // All flags together make 36 jobs. Shares round up, 36 / 10 giving 4, so a round never takes
  // more frames than asked.
  EXPECT_EQ(every_pose_over(1)->get_current_jobs().size(), 36u);
  EXPECT_EQ(every_pose_over(10)->get_current_jobs().size(), 4u);
  // Rounding up by adding the divisor first would overflow here.
  EXPECT_EQ(every_pose_over(UINT32_MAX)->get_current_jobs().size(), 1u);
  // Forty frames need one job each; the least amount lifts that to three, and a huge one stops at
  // all 36.
  EXPECT_EQ(every_pose_over(40, 250)->get_current_jobs().size(), 3u);
  EXPECT_EQ(every_pose_over(40, UINT32_MAX)->get_current_jobs().size(), 36u);
}

TEST(Scheduler, GoesRoundUntilItsSettingsChange) {
  const owned<scheduler> jobs = every_pose_over(8);
  const std::vector<fd_job> first = {{0, 0}, {90, 0}, {-90, 0}, {0, 30}, {90, 30}};
  EXPECT_TRUE(std::ranges::equal(jobs->get_current_jobs(), first));
  // 36 / 8 rounds up to 5, so seven calls hand out 35 jobs. Resetting to the same settings keeps
  // the place: the next share starts with the 36th job and wraps.
  for (int frame = 1; frame < 7; ++frame) jobs->get_current_jobs();

  EXPECT_EQ(jobs->reset(FD_ENTIRE_ROP_RIP_FLAGS, 8), kob_success);
  const job_list wrapping = jobs->get_current_jobs();
  EXPECT_EQ(wrapping[0], (fd_job{-90, 180}));
  EXPECT_EQ(wrapping[1], first[0]);

  EXPECT_EQ(jobs->reset(FD_ENTIRE_ROP_RIP_FLAGS, 9), kob_success);
  EXPECT_EQ(jobs->get_current_jobs()[0], first[0]);
}

TEST(Scheduler, IsNotBuiltWithoutItsSettings) {
  test::log_capture log;
  EXPECT_FALSE(every_pose_over(0));
  EXPECT_EQ(log.take_errors(),
            (test::lines{
                test::exception_line(kob_err_invalid_argument, "num_rollover_frames > 0",
                                     "scheduler::builder::set_num_rollover_frames"),
                test::exception_line(kob_err_invalid_status, "cond: this->num_rollover_frames_ > 0",
                                     "scheduler::builder::create")}));
}

}  // namespace
}  // namespace kob::face_detection
