// Hits that overlap are gathered into clusters, first within a job and then across jobs.
#pragma once

#include <span>

#include "core/trigonometry.h"
#include "module/engines/face_detection/cascade_classifier.h"
#include "module/engines/face_detection/face.h"
#include "module/engines/face_detection/pose.h"

namespace kob::face_detection {

inline constexpr int min_hits_per_face = 3;  // of one job

// A cluster of hits.
class face_candidate {
 public:
  // Of one hit.
  face_candidate(const kob_rect& rect, int32_t score, const fd_job& pose);

  // Takes in a hit, whose rectangle and score become the cluster's if it is the best so far.
  void add(const face_candidate& hit);

  // Of two clusters that overlap, the one with the lower score takes in the members of the other,
  // which is dropped. This one wins a tie. Dropped clusters are left alone.
  void merge_if_overlapping(face_candidate& other);

  bool overlaps(const face_candidate& other) const {
    return is_face_overlapping(rect_, other.rect_);
  }

  void move_to_mean() { rect_ = mean_rect(); }
  void drop() { score_ = dropped_score; }
  bool is_dropped() const { return score_ == dropped_score; }
  int64_t count() const { return count_; }

  // The mean of the members, with the best score among them.
  fd_face face() const;

 private:
  static constexpr int32_t dropped_score = 0xFFFF;

  void add_members(const face_candidate& other);
  void merge(face_candidate& other);
  kob_rect mean_rect() const;
  int32_t mean_rip_angle() const;
  int32_t mean(int64_t sum) const { return static_cast<int32_t>(sum / count_); }

  int64_t count_ = 1;
  kob_rect rect_;  // what overlap is tested with
  std::array<int64_t, 4> rect_sum_;
  int32_t score_;
  int64_t rop_sum_;
  direction_sum rips_;
  int32_t best_rip_;  // of the member whose score is the cluster's
};

using candidate_list = growing_array<face_candidate>;

// Adds the hits of one pyramid level to the clusters of their job. `scale` is the image's width
// over the level's. False when memory ran out.
[[nodiscard]] bool cluster_candidates(std::span<const classifier_face> hits, float scale,
                                      candidate_list& candidates, const fd_job& job);

// The faces that the clusters of all jobs amount to, up to `max_num_faces`.
face_list merge_candidates(std::span<candidate_list> jobs, size_t max_num_faces);

}  // namespace kob::face_detection
