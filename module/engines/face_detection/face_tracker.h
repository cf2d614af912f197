#pragma once

#include "kob/kalman_filter.h"
#include "module/engines/face_detection/block_matcher.h"
#include "module/engines/face_detection/face_detector.h"

namespace kob::face_detection {

struct frame_geometry {
  int32_t width = 0;
  int32_t height = 0;
  int32_t rotation = 0;

  bool operator==(const frame_geometry&) const = default;
};

// Follows detected faces from frame to frame. Frames are sound gray records with the geometry of
// the last reset.
class face_tracker {
 public:
  static constexpr const char* log_class = "face_tracker";

  class tracked_face;

  // The detector outlives the tracker.
  kob_err construct(uint64_t rop_rip_flags, float min_face_ratio, uint32_t max_num_faces,
                    face_detector& detector);

  // The first two drop the faces that they exclude.
  kob_err set_max_num_faces(uint32_t num_faces);
  kob_err set_min_face_ratio(float ratio);
  kob_err set_rop_rip(uint64_t rop_rip_flags);

  void reset(const frame_geometry& geometry);

  // Drops the faces that neither their block matcher nor the detector finds again.
  kob_err track(const kob_image& img);

  // Begins to follow a face, unless it is followed already, too small or one too many.
  kob_err register_or_update(const kob_image& img, const fd_face& face);

  size_t num_faces() const { return tracked_faces_.size(); }
  face_list get_faces() const;

 private:
  bool is_too_small(const fd_face& face) const;

  face_detector* face_detector_ = nullptr;
  uint64_t rop_rip_flags_ = 0;
  float min_face_ratio_ = 0;
  uint32_t max_num_faces_ = 0;
  int32_t next_tracking_id_ = 0;
  frame_geometry geometry_;
  bounded_list<owned<tracked_face>, FD_MAX_SUPPORTED_FACES> tracked_faces_;
};

class face_tracker::tracked_face {
 public:
  static constexpr const char* log_class = "face_tracker::tracked_face";

  tracked_face(const kob_image& img, const fd_face& face, int32_t tracking_id);

  // By block matching.
  void track(const kob_image& img);

  // By a search around the face, for the enabled poses next to its own.
  kob_err redetect(const kob_image& img, face_detector& detector, uint64_t rop_rip_flags);

  job_list build_redetect_jobs(uint64_t rop_rip_flags) const;

  // Whether the last of those two failed to find it.
  bool is_lost() const { return lost_; }

  // With the smoothed square.
  const fd_face& face() const { return face_; }

 private:
  void update(const kob_image& img, const fd_face& face);
  void init_filters(const kob_rect& rect);
  kob_rect filter_rect(const kob_rect& measured);

  fd_face face_;
  kob_rect exact_region_{};     // as last found
  kob_kalmanfilter1d32i kx_{};  // the centre, in sixteenths of a pixel
  kob_kalmanfilter1d32i ky_{};
  kob_kalmanfilter1d32i kw_{};  // half the width, likewise
  block_matcher block_matcher_;
  bool lost_ = false;
};

}  // namespace kob::face_detection
