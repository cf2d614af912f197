/*
 * Turns hits into faces by pooling those whose rectangles overlap. cluster_candidates adds the
 * hits of one level to the clusters of one job; merge_candidates comes last, joins the clusters
 * across jobs and uses them up. A cluster keeps sums over its members for the final mean, and
 * beside them a rectangle and a score that decide overlaps and merges. One that was merged away
 * stays in its list, marked by its score, until it is compacted or passed over.
 */
#include "module/engines/face_detection/face_candidate.h"

namespace kob::face_detection {
namespace {

kob_rect rect_of_hit(const classifier_face& hit, float scale) {
  const auto scaled = [scale](int32_t length) -> int64_t {
    return saturate_to_int32(static_cast<float>(length) * scale);
  };
  // Scaled once for both axes, so that rounding cannot make the rectangle oblong. The sums below
  // have 64 bits and cannot overflow before they are saturated.
  const int64_t size = scaled(window_side);
  return saturated_rect(scaled(hit.x), scaled(hit.y), scaled(hit.x) + size, scaled(hit.y) + size);
}

void merge_with_each(face_candidate& candidate, std::span<face_candidate> others) {
  for (face_candidate& other : others) candidate.merge_if_overlapping(other);
}

// The last cluster moves into the place of a dropped one.
void compact_and_average(candidate_list& candidates) {
  for (size_t i = 0; i < candidates.size();) {
    if (candidates[i].is_dropped()) {
      // The index stays, as the cluster moved here has not been looked at yet.
      candidates[i] = candidates[candidates.size() - 1];
      candidates.truncate(candidates.size() - 1);
    } else {
      candidates[i++].move_to_mean();
    }
  }
}

}  // namespace

face_candidate::face_candidate(const kob_rect& rect, int32_t score, const fd_job& pose)
    : rect_(rect),
      rect_sum_{rect.left, rect.top, rect.right, rect.bottom},
      score_(score),
      rop_sum_(pose.rop_angle),
      best_rip_(normalize_angle_180(pose.rip_angle)) {
  rips_.add(pose.rip_angle);
}

void face_candidate::add_members(const face_candidate& other) {
  count_ += other.count_;
  for (size_t i = 0; i < rect_sum_.size(); ++i) rect_sum_[i] += other.rect_sum_[i];
  rop_sum_ += other.rop_sum_;
  rips_ += other.rips_;
}

void face_candidate::add(const face_candidate& hit) {
  add_members(hit);
  if (hit.score_ < score_) {
    rect_ = hit.rect_;
    score_ = hit.score_;
    best_rip_ = hit.best_rip_;
  }
}

void face_candidate::merge(face_candidate& other) {
  // The caller sees to it that this cluster's score is no worse, so its rectangle, score and best
  // angle stand.
  add_members(other);
  other.drop();
}

void face_candidate::merge_if_overlapping(face_candidate& other) {
  if (is_dropped() || other.is_dropped() || !overlaps(other)) return;
  if (other.score_ < score_) {
    other.merge(*this);
  } else {
    merge(other);
  }
}

kob_rect face_candidate::mean_rect() const {
  return {mean(rect_sum_[0]), mean(rect_sum_[1]), mean(rect_sum_[2]), mean(rect_sum_[3])};
}

// The circular mean, which no seam of a range of angles can split. Members that balance out, as
// many upright as upside down, point nowhere; the best of them then decides.
int32_t face_candidate::mean_rip_angle() const {
  return normalize_angle_180(rips_.nearest_degree().value_or(best_rip_));
}

fd_face face_candidate::face() const {
  // Poses blend by their number of hits: 3 at 0 degrees and 6 at 90 give 540 / 9 = 60.
  return {.rect = mean_rect(),
          .rop_angle = mean(rop_sum_),
          .rip_angle = mean_rip_angle(),
          .score = score_};
}

bool cluster_candidates(std::span<const classifier_face> hits, float scale,
                        candidate_list& candidates, const fd_job& job) {
  for (const classifier_face& hit : hits) {
    const face_candidate single(rect_of_hit(hit, scale), hit.score, job);
    face_candidate* cluster = std::ranges::find_if(
        candidates, [&](const face_candidate& candidate) { return candidate.overlaps(single); });
    if (cluster != candidates.end()) {
      cluster->add(single);
    } else if (!candidates.push_back(single)) {
      return false;
    }
  }
  // Rectangles stay put during these merges, so one pass over the pairs leaves no two live
  // clusters overlapping. Moving them to their means has to wait until afterwards.
  for (size_t i = 0; i < candidates.size(); ++i) {
    merge_with_each(candidates[i], std::span(candidates).subspan(i + 1));
  }
  compact_and_average(candidates);
  return true;
}

face_list merge_candidates(std::span<candidate_list> jobs, size_t max_num_faces) {
  for (candidate_list& job : jobs) {
    for (face_candidate& candidate : job) {
      // Counted before jobs are merged: two jobs with 2 hits each on the same face yield nothing,
      // though they have 4 together.
      if (candidate.count() < min_hits_per_face) candidate.drop();
    }
  }

  // Once a cluster has met those of the later jobs, nothing changes it any more.
  face_list faces;
  for (size_t j = 0; j < jobs.size(); ++j) {
    for (face_candidate& candidate : jobs[j]) {
      // A later cluster with a lower score takes this one in, and is reported when its own job
      // comes up.
      for (candidate_list& later : jobs.subspan(j + 1)) merge_with_each(candidate, later);
      if (!candidate.is_dropped()) faces.push_back(candidate.face());
      // The limit keeps the faces that come first in job order, not those with the best scores.
      if (faces.size() == max_num_faces) return faces;
    }
  }
  return faces;
}

}  // namespace kob::face_detection
