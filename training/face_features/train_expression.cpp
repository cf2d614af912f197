// Trains the blink model or the smile model.
#include "module/engines/face_features/expression/blink_detection_core.h"
#include "module/engines/face_features/expression/classifier_kernels.h"
#include "module/engines/face_features/expression/smile_detection_core.h"
#include "training/common/command_line.h"
#include "training/common/images.h"
#include "training/common/scorecard.h"
#include "training/face_features/distortion.h"
#include "training/face_features/table_boosting.h"

namespace kob::training {
namespace {

using namespace face_features;

struct expression_plan {
  int learner_count;
  patch_layout layout;
  framing frame;
  int32_t (*score_of)(int32_t sum);
  int32_t first_positive_score;  // at the default threshold

  // Cuts the patch of one side of the face as the library does, and returns its label.
  float (*cut)(const annotated_face& face, const point_pair& eyes, int side, jittered_patch& patch);
};

float cut_eye(const annotated_face& face, const point_pair& eyes, int side, jittered_patch& patch) {
  const auto [left, right] = blink_detection_core::eye_corners(eyes).value();
  patch.cut(as_plane(face.pixels), side == 0 ? left : right, blink_detection_core::layout,
            side == 0 ? flip::none : flip::horizontal);
  return face.closed[side];
}

float cut_mouth(const annotated_face& face, const point_pair& eyes, int, jittered_patch& patch) {
  patch.cut(as_plane(face.pixels), eyes, smile_detection_core::layout);
  return face.smiling;
}

const expression_plan blink_plan = {1004,
                                    blink_detection_core::layout,
                                    {{-1, -0.55, 2, 1.1}, 24, 64, 6},
                                    blink_detection_core::score_of,
                                    51,
                                    cut_eye};

const expression_plan smile_plan = {673,
                                    smile_detection_core::layout,
                                    {{-1.25, -0.2, 2.5, 2.4}, 20, 40, 6},
                                    smile_detection_core::score_of,
                                    48,
                                    cut_mouth};

constexpr float eye_error = 0.025;  // of eye detection, per axis, in eye distances

float cut_distorted(const expression_plan& plan, const annotated_face& face, cv::RNG& random,
                    jittered_patch& patch) {
  const annotated_face view = distorted(face, plan.frame, random);
  const auto detected = [&](cv::Point2f eye) {
    return nearest_pixel(eye + gaussian_offset(eye_error * distance(view.eyes), random));
  };
  return plan.cut(view, {detected(view.eyes[0]), detected(view.eyes[1])}, random.uniform(0, 2),
                  patch);
}

std::vector<block_grid> draw_candidates(const patch_layout& layout, int count, cv::RNG& random) {
  std::vector<block_grid> candidates(count);
  for (block_grid& grid : candidates) {
    const auto block_side = [&](int extent) {  // small blocks fit in more places
      return std::min(random.uniform(1, extent / 3 + 1), random.uniform(1, extent / 3 + 1));
    };
    grid.block_width = block_side(layout.width);
    grid.block_height = block_side(layout.height);
    grid.x = random.uniform(0, layout.width - 3 * grid.block_width + 1);
    grid.y = random.uniform(0, layout.height - 3 * grid.block_height + 1);
  }
  return candidates;
}

coded_samples draw_samples(const expression_plan& plan, const face_mix& faces,
                           std::span<const block_grid> candidates, int count, unsigned seed) {
  coded_samples samples(candidates.size(), count);
#pragma omp parallel for
  for (int i = 0; i < count; ++i) {
    cv::RNG random = generator_for(seed, i);
    jittered_patch patch;
    samples.targets(i) = cut_distorted(plan, faces.draw(random), random, patch);
    const int jitter = random.uniform(0, static_cast<int>(jitters.size()));
    for (size_t k = 0; k < candidates.size(); ++k) {
      samples.codes(k, i) = block_codes(patch, candidates[k])[jitter];
    }
  }
  return samples;
}

// The learners' sum is `scale` × log odds + `offset`.
std::vector<weak_learner> as_model(std::span<const fitted_table> tables,
                                   std::span<const block_grid> candidates, double scale,
                                   int32_t offset) {
  std::vector<weak_learner> model;
  for (const fitted_table& table : tables) {
    const int32_t own_offset = offset / static_cast<int32_t>(tables.size() - model.size());
    offset -= own_offset;
    model.push_back({candidates[table.candidate]});
    std::ranges::transform(table.values, model.back().values.begin(), [=](float value) {
      return cv::saturate_cast<int16_t>(scale * value + own_offset);
    });
  }
  return model;
}

struct outcome {
  int32_t sum;
  bool is_positive;
};

std::vector<outcome> classify_views(const expression_plan& plan,
                                    std::span<const weak_learner> model, const face_list& faces) {
  std::vector<outcome> outcomes(16 * faces.size());
  jittered_patch patch;
  for (size_t i = 0; i < outcomes.size(); ++i) {
    cv::RNG random = generator_for(0, i);
    const float label = cut_distorted(plan, faces[i % faces.size()], random, patch);
    outcomes[i] = {classify(patch, model), label > 0.5f};
  }
  return outcomes;
}

int32_t lowest_sum_scoring(const expression_plan& plan, int32_t score) {
  int32_t sum = 0;
  while (plan.score_of(sum) < score) ++sum;
  return sum;
}

// Stretches the sums so that a typical face scores 40 points from the default threshold, which
// lies at even odds.
std::vector<weak_learner> calibrated(const expression_plan& plan,
                                     std::span<const fitted_table> tables,
                                     std::span<const block_grid> candidates,
                                     const face_list& validation) {
  constexpr double trial_scale = 4096;
  std::vector<outcome> trial =
      classify_views(plan, as_model(tables, candidates, trial_scale, 0), validation);
  const auto median = trial.begin() + std::ssize(trial) / 2;
  std::ranges::nth_element(trial, median, {}, [](outcome o) { return std::abs(o.sum); });

  const int32_t threshold = lowest_sum_scoring(plan, plan.first_positive_score);
  const int32_t typical = lowest_sum_scoring(plan, plan.first_positive_score + 40) - threshold;
  return as_model(tables, candidates, trial_scale * typical / std::abs(median->sum), threshold);
}

void validate(const expression_plan& plan, std::span<const weak_learner> model,
              const std::string& name, const face_list& faces) {
  const std::vector<outcome> outcomes = classify_views(plan, model, faces);
  std::printf("%s, share right with the threshold moved by -10, -5, 0, 5, 10:", name.c_str());
  for (const int move : {-10, -5, 0, 5, 10}) {
    const double right = std::ranges::count_if(outcomes, [&](outcome o) {
      return (plan.score_of(o.sum) >= plan.first_positive_score + move) == o.is_positive;
    });
    std::printf(" %.4f", right / std::ssize(outcomes));
  }
  std::puts("");
}

}  // namespace
}  // namespace kob::training

int main(int argc, char** argv) {
  using namespace kob::training;
  bool smile = false;
  fs::path output;
  unsigned seed = 1;
  int views = 200'000;
  int candidate_count = 2000;
  boosting_plan boosting = {.sweeps = 2, .tries = 8, .shrinkage = 0.1, .smoothing = 0.05};
  const fs::path data = command_line("Trains the blink model or the smile model")
                            .option("--smile", smile, "The smile instead of the blink")
                            .option("--output", output, "Instead of the file under models/")
                            .option("--seed", seed, "Of all random choices")
                            .option("--views", views, "Each takes a byte per candidate")
                            .option("--candidates", candidate_count, "Block grids to choose from")
                            .option("--sweeps", boosting.sweeps, "Over the learners")
                            .option("--tries", boosting.tries, "Candidates for each learner")
                            .option("--shrinkage", boosting.shrinkage, "Of each learner's table")
                            .option("--smoothing", boosting.smoothing, "Between similar codes")
                            .parse(argc, argv);
  cv::setNumThreads(1);
  if (output.empty()) output = smile ? "models/smile.bin" : "models/blink.bin";
  const expression_plan& plan = smile ? smile_plan : blink_plan;
  const auto load = smile ? load_smile_faces : load_blink_faces;
  const char* trusted = smile ? "genki4k" : "cew";

  face_mix faces;
  const face_list fitting = load(data, share::fitting);
  faces.add(fitting, 75).add(from_sources(fitting, {trusted}), 25).add(load_backgrounds(data), 1);
  cv::RNG random(seed);
  const auto candidates = draw_candidates(plan.layout, candidate_count, random);
  boosting.table_count = plan.learner_count;
  const auto tables =
      boost_tables(draw_samples(plan, faces, candidates, views, seed), boosting, seed);

  const face_list validation = load(data, share::validation);
  const auto model = calibrated(plan, tables, candidates, validation);
  write_file(output,
             {reinterpret_cast<const uint8_t*>(model.data()), std::span(model).size_bytes()});
  validate(plan, model, "all", validation);
  validate(plan, model, trusted, from_sources(validation, {trusted}));
}
