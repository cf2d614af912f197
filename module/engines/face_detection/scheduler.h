#pragma once

#include "core/owned.h"
#include "kob/types.h"
#include "module/engines/face_detection/pose.h"

namespace kob::face_detection {

// Spreads the enabled poses over preview frames.
class scheduler {
 public:
  static constexpr const char* log_class = "scheduler";
  static constexpr uint32_t one_job = 100;  // amounts are hundredths of a job

  class builder;

  scheduler(const scheduler&) = delete;
  scheduler& operator=(const scheduler&) = delete;
  virtual ~scheduler() = default;

  // The upright frontal pose first, then rolls that alternate outward.
  const job_list& get_all_jobs() const { return jobs_; }

  // The share of the next frame.
  virtual job_list get_current_jobs() = 0;

  // Starts the round anew.
  virtual void reset() = 0;

  // Likewise with other settings. The present ones change nothing.
  kob_err reset(uint64_t rop_rip_flags, uint32_t num_rollover_frames);

 protected:
  scheduler() = default;
  uint32_t jobs_per_frame() const { return scan_amount_ / one_job; }

 private:
  void build_jobs();
  void compute_scan_amount();

  uint32_t min_scan_amount_ = 0;
  uint32_t scan_amount_ = 0;
  uint64_t rop_rip_flags_ = 0;
  uint32_t num_rollover_frames_ = 0;
  job_list jobs_;
};

class scheduler::builder {
 public:
  static constexpr const char* log_class = "scheduler::builder";

  kob_err set_min_scan_amount(uint32_t amount);
  kob_err set_rop_rip_flags(uint64_t rop_rip_flags);
  kob_err set_num_rollover_frames(uint32_t num_rollover_frames);

  // Empty when a setting is missing or memory ran out.
  owned<scheduler> create() const;

 private:
  kob_err check_complete() const;

  uint32_t min_scan_amount_ = 0;
  uint64_t rop_rip_flags_ = 0;
  uint32_t num_rollover_frames_ = 0;
};

}  // namespace kob::face_detection
