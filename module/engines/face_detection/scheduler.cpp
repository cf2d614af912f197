/*
 * Divides the enabled poses among preview frames so that a full round takes about the wanted
 * number of frames. The builder checks the settings and creates the scheduler; from them the job
 * list and the share per frame are computed, and each request then takes the next share and wraps
 * around at the end.
 */
#include "module/engines/face_detection/scheduler.h"

#include "core/arithmetic.h"
#include "core/failure.h"

namespace kob::face_detection {
namespace {

// Hands the jobs out in their order, round and round.
class sequential_scheduler final : public scheduler {
 public:
  using scheduler::reset;
  void reset() override { position_ = 0; }

  job_list get_current_jobs() override {
    const job_list& all = get_all_jobs();
    job_list jobs;
    // The share never exceeds the number of jobs, so no pose comes twice in one frame.
    while (jobs.size() < jobs_per_frame()) {
      jobs.push_back(all[position_]);
      position_ = (position_ + 1) % all.size();
    }
    return jobs;
  }

 private:
  size_t position_ = 0;
};

}  // namespace

kob_err scheduler::reset(uint64_t rop_rip_flags, uint32_t num_rollover_frames) {
  KOB_REQUIRE(rop_rip_flags > 0 && rop_rip_flags <= FD_ENTIRE_ROP_RIP_FLAGS);
  KOB_REQUIRE(num_rollover_frames > 0);
  // Equal settings keep the position, so repeating a call does not restart the round.
  if (rop_rip_flags != rop_rip_flags_ || num_rollover_frames != num_rollover_frames_) {
    rop_rip_flags_ = rop_rip_flags;
    num_rollover_frames_ = num_rollover_frames;
    compute_scan_amount();
    // The position must return to 0, as the old one may lie beyond the end of a shorter list.
    reset();
  }
  return kob_success;
}

void scheduler::build_jobs() {
  jobs_.clear();
  // -180 is left out because it shares the slot of 180; the 12 rolls and 3 turns cover all 36
  // slots.
  for (const int32_t rip_angle : {0, 30, -30, 60, -60, 90, -90, 120, -120, 150, -150, 180}) {
    for (const int32_t rop_angle : {0, rop_step, -rop_step}) {
      const fd_job job = {rop_angle, rip_angle};
      if (is_enabled(rop_rip_flags_, job)) jobs_.push_back(job);
    }
  }
}

void scheduler::compute_scan_amount() {
  build_jobs();
  const auto num_jobs = static_cast<uint32_t>(jobs_.size());
  // 36 jobs over 10 frames need 4 per frame, and 27 over 30 need 1. A minimum of 250 would raise
  // either to at least 3.
  const uint32_t wanted = std::max(divide_rounding_up(num_jobs, num_rollover_frames_),
                                   divide_rounding_up(min_scan_amount_, one_job));
  scan_amount_ = std::min(wanted, num_jobs) * one_job;
}

kob_err scheduler::builder::set_min_scan_amount(uint32_t amount) {
  KOB_REQUIRE(amount > 0);
  min_scan_amount_ = amount;
  return kob_success;
}

kob_err scheduler::builder::set_rop_rip_flags(uint64_t rop_rip_flags) {
  KOB_REQUIRE(rop_rip_flags > 0 && rop_rip_flags <= FD_ENTIRE_ROP_RIP_FLAGS);
  rop_rip_flags_ = rop_rip_flags;
  return kob_success;
}

kob_err scheduler::builder::set_num_rollover_frames(uint32_t num_rollover_frames) {
  KOB_REQUIRE(num_rollover_frames > 0);
  num_rollover_frames_ = num_rollover_frames;
  return kob_success;
}

// The settings start at 0, which no setter accepts, so a 0 here means that one was never set.
kob_err scheduler::builder::check_complete() const {
  constexpr const char* log_function = "scheduler::builder::create";
  KOB_COND(this->min_scan_amount_ > 0, kob_err_invalid_status);
  KOB_COND(this->rop_rip_flags_ > 0 && this->rop_rip_flags_ <= FD_ENTIRE_ROP_RIP_FLAGS,
           kob_err_invalid_status);
  KOB_COND(this->num_rollover_frames_ > 0, kob_err_invalid_status);
  return kob_success;
}

owned<scheduler> scheduler::builder::create() const {
  if (check_complete() != kob_success) return nullptr;
  owned<scheduler> made = make_owned<sequential_scheduler>();
  if (made) {
    made->min_scan_amount_ = min_scan_amount_;
    made->rop_rip_flags_ = rop_rip_flags_;
    made->num_rollover_frames_ = num_rollover_frames_;
    // Comes after the three settings, from which it works out the jobs and the share.
    made->compute_scan_amount();
  }
  return made;
}

}  // namespace kob::face_detection
