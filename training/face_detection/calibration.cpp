/*
 * Measures how a cascade trades missed faces against false ones as the cut of its last stage
 * varies. The constructor does the costly part once: it scans rendered faces and backgrounds and
 * keeps every counted hit with its last-stage sum. cut_for and recall_at then replay those records
 * through count_faces, with no further scan. Typically cut_for picks a cut for a false alarm rate,
 * and recall_at tells what share of faces survives it.
 */
#include "training/face_detection/calibration.h"

#include "module/engines/face_detection/face_candidate.h"

namespace kob::training {

using namespace face_detection;

operating_curve::operating_curve(const corpus& photos, const cascade& model, int num_backgrounds,
                                 cv::RNG& rng)
    : lowest_cut_(model.stages.back().cut) {
  constexpr int num_faces = 4000;
  scanner scan(model);
  for (int i = 0; i < num_faces; ++i) {
    faces_.push_back(hits_in(render_face(photos, model.shape, rng), scan, model.stages.back()));
  }
  for (int i = 0; i < num_backgrounds; ++i) {
    for (const cv::Mat1b& gray : orientations(render_background(photos, rng).gray)) {
      backgrounds_.push_back(hits_in({gray}, scan, model.stages.back()));
      // Each orientation is scanned in full, so each adds its own area to the base of the rate.
      megapixels_ += static_cast<double>(gray.total()) / 1e6;
    }
  }
}

// Around a face, only the hits on it count.
operating_curve::scene_hits operating_curve::hits_in(const scene& view, scanner& scan,
                                                     const trained_stage& last) {
  scene_hits levels;
  scan.scan(view.gray, [&](const scanner::level& level) {
    level_hits found{level.scale};
    for (const classifier_face& hit : level.hits) {
      if (view.face_side > 0 && !view.is_on_face(level.square(hit))) continue;
      found.hits.push_back(hit);
      // Stored in step with hits: sums[i] belongs to hits[i].
      found.sums.push_back(last.sum(level.window(hit)));
    }
    if (!found.hits.empty()) levels.push_back(std::move(found));
  });
  return levels;
}

size_t operating_curve::count_faces(const scene_hits& levels, float cut) {
  candidate_list candidates;
  for (const level_hits& level : levels) {
    std::vector<classifier_face> passing;
    for (size_t i = 0; i < level.hits.size(); ++i) {
      if (level.sums[i] >= cut) passing.push_back(level.hits[i]);
    }
    // Hits are clustered level by level, because each level has its own scale; the merge below
    // then joins the clusters across levels, so a face found at two scales can count once.
    if (!cluster_candidates(passing, level.scale, candidates, {})) throw std::bad_alloc();
  }
  return merge_candidates({&candidates, 1}, FD_MAX_SUPPORTED_FACES).size();
}

float operating_curve::cut_for(double false_per_megapixel) const {
  float low = lowest_cut_;
  float high = low + 32;  // beyond any sum
  // Bisection, which relies on false faces becoming fewer as the cut rises. The span of 32 falls
  // to about 0.008 in 12 rounds.
  while (high - low > 0.01f) {
    const float cut = (low + high) / 2;
    size_t false_faces = 0;
    for (const scene_hits& levels : backgrounds_) false_faces += count_faces(levels, cut);
    (static_cast<double>(false_faces) > false_per_megapixel * megapixels_ ? low : high) = cut;
  }
  // The upper end is the side that met the rate whenever it was tried; low may still exceed it.
  return high;
}

double operating_curve::recall_at(float cut) const {
  const auto found = std::ranges::count_if(
      faces_, [cut](const scene_hits& levels) { return count_faces(levels, cut) > 0; });
  return static_cast<double>(found) / static_cast<double>(faces_.size());
}

}  // namespace kob::training
