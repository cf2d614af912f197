#pragma once

#include "module/engines/object_tracking/detector/sod.h"
#include "module/engines/object_tracking/mean_shift.h"
#include "module/engines/object_tracking/model_pool.h"

namespace kob::object_tracking {

// Follows one target by its colours, and trains a detector on the way that finds it again once it
// is lost. Every frame is worked on at a scale that makes the target about 40 pixels small, which
// keeps the cost of a frame independent of its size.
class object_tracker {
 public:
  enum class mode { from_box = 1, from_seed = 2 };

  object_tracker() = default;
  object_tracker(const object_tracker&) = delete;
  object_tracker& operator=(const object_tracker&) = delete;

  // Once, before anything else; a tracker whose init failed is of no use. With mode::from_seed only
  // the centre of `marked` counts.
  kob_err init(const frame& img, const otrecti& marked, mode how);

  // After a failure the tracker keeps what the completed phases found, and can carry on.
  kob_err track(const frame& img);

  // In the pixels of the last frame.
  otrecti box() const { return truncated(bounding_box_cur_); }

  bool is_success() const;
  int num_redetections() const { return num_redetections_; }
  const model_pool& models() const { return model_; }
  const sod& detector() const { return sod_; }

 private:
  kob_err start(const frame& img, const otrecti& target);
  kob_err resize_input(const frame& img, const otrectf& target, float& rate);
  void resize_context(const frame& img);
  kob_err run_phases(float rate);
  otrectf get_predicted_rect(float rate) const;
  otrectf prediction_phase(float rate);
  float tracking_phase(const otrectf& bb_pre);
  void model_update_phase(float bhat_cur);
  kob_err detection_phase(float bhat_cur);
  kob_err redetect();
  float similarity(const auto& window) {
    return windows_.similarity(model_.representative(), window);
  }

  frame_format format_ = frame_format::nv12;
  int width_ = 0;  // of the caller's last frame
  int height_ = 0;
  scaled_frame working_;
  mean_shift windows_{working_};
  model_pool model_;
  sod sod_;

  otrectf bounding_box_cur_;   // at the working scale within track(), else at the caller's
  otrectf bounding_box_prev_;  // where this frame and the last one started, at their working scales
  otrectf bounding_box_pprev_;
  vector2f center_cur_;  // in the caller's pixels
  vector2f center_prev_;
  vector2f center_pprev_;
  float scale_ = 1;  // of the box against the first one

  int64_t num_frame_ = 0;
  int64_t lost_count_ = 0;  // poor matches in a row
  int num_redetections_ = 0;
};

kob_err object_tracker_create(owned<object_tracker>& out);

}  // namespace kob::object_tracking
