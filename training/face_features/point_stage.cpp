/*
 * Adds one stage to a stored cascade by boosting small code tables and optionally refining them by
 * descent. Training windows come from randomly distorted faces, filtered by the stages stored so
 * far, so a new stage mostly sees what the earlier ones let through. Boosting fits soft targets
 * that depend on a window's distance from the exact one, then descent also pulls the mean of the
 * passing windows toward the point. The result is appended as bytes, so stages must be added in
 * cascade order.
 */
#include "training/face_features/point_stage.h"

#include "module/engines/face_features/points/hit_groups.h"
#include "training/face_features/point_scene.h"
#include "training/face_features/table_descent.h"

namespace kob::training {
namespace {

using namespace face_features;

// Lists each pair of position and map once and shuffles while it grows: the new last entry swaps
// with a random one, itself included since the upper bound of uniform is exclusive. Cutting the
// list to `most` afterwards therefore leaves a fair random subset.
std::vector<feature_record> draw_candidates(const point_layout& layout, cv::RNG& random) {
  constexpr size_t most = 1000;
  constexpr int distinct_maps = 3;
  std::vector<feature_record> candidates;
  for (int i = 0; i < layout.window_width * layout.window_height * distinct_maps; ++i) {
    candidates.push_back({i / distinct_maps, 0, i % distinct_maps});
    std::swap(candidates.back(), candidates[random.uniform(0, i + 1)]);
  }
  candidates.resize(std::min(most, candidates.size()));
  return candidates;
}

// How the error of the hits' mean grows with the sum of each window: one that is about to pass
// draws the mean toward itself.
std::vector<float> centring_slopes(const point_scene& view, std::span<const kob_point> corners,
                                   std::span<const float> sums) {
  constexpr float sharpness = 2;    // of the step from rejected to passed, per unit of log odds
  constexpr float tolerance = 2.5;  // pixels; beyond it an error weighs linearly
  constexpr float reach = 8;        // pixels
  constexpr int min_group = 10;     // a smaller one would pull too hard
  std::vector<hit> hits;
  // A window passes when its sum is above 0, the same rule that the votes' threshold is built
  // into.
  for (size_t i = 0; i < corners.size(); ++i) {
    if (sums[i] > 0) hits.push_back({corners[i]});
  }
  std::vector<float> slopes(corners.size());
  // Without hits there is no mean to move, so centring adds nothing and only the loss of each
  // window teaches.
  if (hits.empty()) return slopes;

  const hit_group group = group_hits(hits);
  cv::Point2f error;
  // Only the hits of the chosen group count toward the mean; stray hits elsewhere do not shift it.
  for (const hit& h : hits) {
    if (h.label == group.label) error += view.offset_of(h.point) / group.size;
  }
  if (cv::norm(error) > reach) return slopes;
  // The error is cut to a length of `tolerance`, then shared among the group. An error of (5, 0)
  // in a group of 4 becomes (2.5, 0) and, divided by 10, (0.25, 0).
  const cv::Point2f pull =
      error / std::max(1., cv::norm(error) / tolerance) / std::max(group.size, min_group);
  for (size_t i = 0; i < corners.size(); ++i) {
    // Letting a window in moves the mean along its lever, so the slope is positive for one lying
    // farther out in the direction of the error, and descent lowers its sum. With a pull of (0.25,
    // 0), a lever of (2, 0) and a sum of 0, the slope is 2 × 0.25 × 0.5 = 0.25.
    const cv::Point2f lever = view.offset_of(corners[i]) - error;
    const float passing = sigmoid(sharpness * sums[i]);
    if (cv::norm(lever) < reach) slopes[i] = sharpness * passing * (1 - passing) * pull.dot(lever);
  }
  return slopes;
}

// The entries run in parallel: features[k] is what tables[k] reads.
struct stage_draft {
  std::vector<feature_record> features;
  std::vector<fitted_table> tables;
};

// Keeps references to the plans and the faces, so these must outlive it.
class stage_trainer {
 public:
  stage_trainer(const point_plan& plan, const stage_plan& stage, const face_mix& faces,
                std::span<const uint8_t> stages_so_far, unsigned seed)
      : plan_(plan), stage_(stage), faces_(faces), seed_(seed) {
    // The earlier stages are loaded for the same geometry that point_scene prepares from this
    // layout, since they judge the windows of its images.
    CV_Assert(earlier_.load(stages_so_far, plan.layout, side::left,
                            working_image(prepare_geometry(plan.layout))));
  }

  stage_draft boost(int views) const {
    cv::RNG random(seed_);
    const std::vector<feature_record> candidates = draw_candidates(plan_.layout, random);
    // Small stages search harder for each table: 10 features give 200 tries, while 100 would give
    // 20 and are raised to 32.
    const boosting_plan boosting = {.table_count = stage_.feature_count,
                                    .sweeps = 2,
                                    .tries = std::max(32, 2000 / stage_.feature_count),
                                    .shrinkage = 0.8,
                                    .smoothing = 0.02,
                                    .prior = stage_.prior(),
                                    .vote_threshold = stage_.vote_threshold(),
                                    .rejects_blank = stage_.rejects_blank};
    stage_draft draft = {{}, boost_tables(draw_samples(candidates, views), boosting, seed_)};
    // A table names its candidate by row number, which means nothing outside this list, so the
    // records are looked up before the list goes.
    for (const fitted_table& t : draft.tables) draft.features.push_back(candidates[t.candidate]);
    return draft;
  }

  void refine(stage_draft& draft, int steps) const {
    const descent_plan descent = {.steps = steps,
                                  .rate = 0.005,
                                  .smoothing = 0.06,
                                  .decay = 0.1,
                                  .vote_threshold = stage_.vote_threshold()};
    // Each step draws a fresh view, and its codes have one row per chosen feature, in the order of
    // the tables.
    descend(draft.tables, descent, seed_, [&](cv::RNG& random) {
      const point_scene view(plan_, faces_.draw(random), random);
      const std::vector<kob_point> corners = view.windows(earlier_, share_of_rejected, random);
      const cv::Mat1b codes = view.codes(draft.features, corners);
      const std::vector<float> sums = table_sums(draft.tables, codes);
      std::vector<float> slopes = centring_slopes(view, corners, sums);
      for (size_t i = 0; i < slopes.size(); ++i) {
        // The last two terms are the slope of the log loss. The prior makes a sum of 0 mean a
        // probability of `doubt`: at a doubt of 0.2 a window with that sum gets 0.2 if its target
        // is 0, and -0.8 if it is 1.
        slopes[i] = plan_.centring_weight * slopes[i] + sigmoid(stage_.prior() + sums[i]) -
                    stage_.target(cv::norm(view.offset_of(corners[i])));
      }
      return graded_codes{codes, slopes};
    });
  }

 private:
  // Later passes lower the thresholds, so a stage also meets windows that were rejected before.
  static constexpr double share_of_rejected = 0.03;

  coded_samples draw_samples(std::span<const feature_record> candidates, int views) const {
    constexpr int per_view = 16;
    coded_samples samples(candidates.size(), views * per_view);
#pragma omp parallel for
    for (int i = 0; i < views; ++i) {
      // A generator for each view keeps the samples independent of how threads share the work;
      // each view writes only its own 16 columns.
      cv::RNG random = generator_for(seed_, i);
      const point_scene view(plan_, faces_.draw(random), random);
      std::vector<kob_point> corners;
      while (corners.empty()) corners = view.windows(earlier_, share_of_rejected, random);
      std::array<kob_point, per_view> drawn;
      for (int j = 0; j < per_view; ++j) {
        // Drawn with replacement, so a view with fewer than 16 windows still fills its columns,
        // with repeats.
        drawn[j] = corners[random.uniform(0, static_cast<int>(corners.size()))];
        samples.targets(i * per_view + j) = stage_.target(cv::norm(view.offset_of(drawn[j])));
      }
      view.codes(candidates, drawn)
          .copyTo(samples.codes.colRange(i * per_view, (i + 1) * per_view));
    }
    return samples;
  }

  const point_plan& plan_;
  const stage_plan& stage_;
  const face_mix& faces_;
  unsigned seed_;
  ffd_model earlier_;
};

// The order of the records is the stored format: all features, then all tables, then all weights,
// then the trailer.
void append_stage(std::vector<uint8_t>& model, const stage_plan& stage, const stage_draft& draft) {
  constexpr float weight_one = 2048;
  const auto append = [&](const auto& record) { append_record(record, model); };
  for (const feature_record& feature : draft.features) append(feature);
  for (const fitted_table& table : draft.tables) {
    // Only the sign is kept, as 1 for a vote and 0 for none; the size goes into the weight below,
    // where 0.5 is stored as 1024.
    for (const float value : table.values) append(static_cast<int8_t>(value > 0));
  }
  for (const fitted_table& table : draft.tables) {
    append(cvRound(weight_one * vote_weight(table.values, stage.vote_threshold())));
  }
  append(stage_trailer{stage.feature_count, stage.threshold});
}

}  // namespace

void add_stage(std::vector<uint8_t>& model, const point_plan& plan, const stage_plan& stage,
               const face_mix& faces, stage_effort effort, unsigned seed) {
  // A copy, because append_stage grows `model` while the trainer still exists, and growing may
  // move the bytes.
  const std::vector<uint8_t> stages_so_far = model;
  const stage_trainer trainer(plan, stage, faces, stages_so_far, seed);
  stage_draft draft = trainer.boost(effort.views);
  if (effort.steps > 0) trainer.refine(draft, effort.steps);
  append_stage(model, stage, draft);
}

}  // namespace kob::training
