// Trains the blink model or the smile model. Boosting chooses the learners' block grids; their
// tables are then fitted together, on ever new views of the faces.
#include "module/engines/face_features/expression/blink_detection_core.h"
#include "module/engines/face_features/expression/classifier_kernels.h"
#include "module/engines/face_features/expression/smile_detection_core.h"
#include "training/common/command_line.h"
#include "training/common/images.h"
#include "training/face_features/distortion.h"
#include "training/face_features/table_descent.h"

namespace kob::training {
namespace {

using namespace face_features;

struct expression_plan {
  int learner_count;
  patch_layout layout;
  framing frame;
  // Has to rise with the sum, since `lowest_sum_scoring` inverts it by walking upwards from 0.
  int32_t (*score_of)(int32_t sum);
  int32_t first_positive_score;  // at the default threshold

  // Cuts the patch of one side of the face as the library does, and returns its label.
  float (*cut)(const annotated_face& face, const point_pair& eyes, int side, jittered_patch& patch);
};

// The second eye is mirrored, so that one model serves both sides. `side` picks the corner and the
// label together; they must stay in step.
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

// The positive class starts one point above the blink threshold, but at the smile threshold
// itself.
const expression_plan blink_plan = {1004,
                                    blink_detection_core::layout,
                                    {{-1, -0.55, 2, 1.1}, 24, 64, 6},
                                    blink_detection_core::score_of,
                                    blink_detection_core::default_threshold + 1,
                                    cut_eye};

const expression_plan smile_plan = {673,
                                    smile_detection_core::layout,
                                    {{-1.25, -0.2, 2.5, 2.4}, 20, 40, 6},
                                    smile_detection_core::score_of,
                                    smile_detection_core::default_threshold,
                                    cut_mouth};

// Per axis, in eye distances. Eye detection errs by 0.03 on average, and more on some faces.
constexpr float max_eye_error = 0.05;

float cut_distorted(const expression_plan& plan, const annotated_face& face, cv::RNG& random,
                    jittered_patch& patch) {
  const annotated_face view = distorted(face, plan.frame, random);
  // The size of the error is drawn once for a view, then each eye gets its own offset of that
  // size. With eyes 40 pixels apart, the largest setting is 0.05 × 40 = 2 pixels.
  const float eye_error = random.uniform(0.f, max_eye_error);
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
      // A grid is three blocks wide and high, so a side may be at most a third of the extent. The
      // smaller of two draws favours small blocks: for an extent of 24, a side of 8 has a chance
      // of 1 in 64 and a side of 1 has 15 in 64.
      return std::min(random.uniform(1, extent / 3 + 1), random.uniform(1, extent / 3 + 1));
    };
    grid.block_width = block_side(layout.width);
    grid.block_height = block_side(layout.height);
    // The upper bound of `uniform` is exclusive, hence the + 1. Blocks of 8 in a width of 24 leave
    // x = 0 as the one choice.
    grid.x = random.uniform(0, layout.width - 3 * grid.block_width + 1);
    grid.y = random.uniform(0, layout.height - 3 * grid.block_height + 1);
  }
  return candidates;
}

// Fills one column per view. Each column has its own generator and is written by one thread, so
// the samples depend on the seed alone. With 2000 candidates and 40,000 views the codes take 80
// MB.
coded_samples draw_samples(const expression_plan& plan, const face_mix& faces,
                           std::span<const block_grid> candidates, int count, unsigned seed) {
  coded_samples samples(candidates.size(), count);
#pragma omp parallel for
  for (int i = 0; i < count; ++i) {
    cv::RNG random = generator_for(seed, i);
    jittered_patch patch;
    samples.targets(i) = cut_distorted(plan, faces.draw(random), random, patch);
    // One jitter for the whole column: boosting adds up codes of several candidates, which must
    // therefore describe the same shifted patch.
    const int jitter = random.uniform(0, static_cast<int>(jitters.size()));
    for (size_t k = 0; k < candidates.size(); ++k) {
      samples.codes(k, i) = block_codes(patch, candidates[k])[jitter];
    }
  }
  return samples;
}

// `grids[k]` and `tables[k]` form one learner, so both lists must keep the same order and length.
struct trained_model {
  std::vector<block_grid> grids;
  std::vector<fitted_table> tables;

  // The learners' sum is `scale` × log odds + `offset`.
  std::vector<weak_learner> stored(double scale, int32_t offset) const {
    std::vector<weak_learner> model;
    for (size_t k = 0; k < tables.size(); ++k) {
      // Each learner takes an equal part of what is left, so the parts add up to `offset` exactly:
      // 10 over three learners becomes 3, 3 and 4. The cast keeps the division signed, as a
      // negative offset would otherwise turn into a huge unsigned number.
      const int32_t own_offset = offset / static_cast<int32_t>(tables.size() - k);
      offset -= own_offset;
      model.push_back({grids[k]});
      std::ranges::transform(tables[k].values, model.back().values.begin(), [=](float value) {
        // Rounds, and clips at the limits of 16 bits. Clipped values would bend the sum, so
        // `scale` must leave room for the largest table value.
        return cv::saturate_cast<int16_t>(scale * value + own_offset);
      });
    }
    return model;
  }
};

// Boosting serves to pick the grids here. Its table values are dropped, and `fit_tables` starts
// from tables of zeros.
trained_model choose_grids(const expression_plan& plan, const face_mix& faces, unsigned seed) {
  constexpr int candidate_count = 2000;
  constexpr int views = 40'000;
  const boosting_plan boosting = {
      .table_count = plan.learner_count, .tries = 12, .shrinkage = 0.1, .smoothing = 0.05};
  cv::RNG random(seed);
  const std::vector<block_grid> candidates = draw_candidates(plan.layout, candidate_count, random);
  trained_model model;
  for (const fitted_table& table :
       boost_tables(draw_samples(plan, faces, candidates, views, seed), boosting, seed)) {
    // `candidate` is an index into the list that the samples were coded with, so that same list
    // has to be used here.
    model.grids.push_back(candidates[table.candidate]);
  }
  model.tables.resize(plan.learner_count);
  return model;
}

void fit_tables(trained_model& model, const expression_plan& plan, const face_mix& faces, int steps,
                unsigned seed) {
  constexpr int lanes = jitters.size();
  const descent_plan descent = {
      .steps = steps, .batch = 256, .rate = 0.0015, .smoothing = 0.07, .decay = 1.5};
  // The lesson reads `model.tables` by reference while `descend` updates them through a span, so
  // the vector must not be resized during the descent.
  descend(model.tables, descent, seed, [&](cv::RNG& random) {
    jittered_patch patch;
    const float label = cut_distorted(plan, faces.draw(random), random, patch);
    cv::Mat1b codes(plan.learner_count, lanes);
    for (int k = 0; k < codes.rows; ++k) {
      std::copy_n(block_codes(patch, model.grids[k]).begin(), lanes, codes[k]);
    }
    // The jitters of a view are judged together, by their mean log odds.
    const float log_odds = cv::mean(table_sums(model.tables, codes))[0];
    // The slope of the logistic loss is the predicted probability minus the label: log odds of 0
    // for a positive give 0.5 − 1 = −0.5, which pushes the sums up. Every jitter gets the full
    // slope rather than its share; that scales the whole gradient, which the running means in the
    // descent largely divide out again.
    return graded_codes{codes, std::vector(lanes, sigmoid(log_odds) - label)};
  });
}

struct outcome {
  int32_t sum;
  bool is_positive;
};

// Runs the stored integer model through the library's own `classify`, on 16 views of each face. An
// empty list gives no outcomes.
std::vector<outcome> classify_views(const expression_plan& plan,
                                    std::span<const weak_learner> model, const face_list& faces) {
  std::vector<outcome> outcomes(16 * faces.size());
  jittered_patch patch;
  for (size_t i = 0; i < outcomes.size(); ++i) {
    // The fixed seed shows every model the same views, whatever seed it was trained with, so that
    // their results compare.
    cv::RNG random = generator_for(0, i);
    const float label = cut_distorted(plan, faces[i % faces.size()], random, patch);
    outcomes[i] = {classify(patch, model), label > 0.5f};
  }
  return outcomes;
}

// The score must be one that some sum from 0 upwards reaches, or the search does not end. A score
// already reached at 0 gives 0.
int32_t lowest_sum_scoring(const expression_plan& plan, int32_t score) {
  int32_t sum = 0;
  while (plan.score_of(sum) < score) ++sum;
  return sum;
}

// The share of the right answers at a threshold, with both classes weighing the same. Sums within
// about `softness` of it count as partly right.
double balanced_accuracy(std::span<const outcome> outcomes, int32_t threshold, float softness) {
  std::array<double, 2> right{};
  std::array<double, 2> count{};
  for (const auto [sum, is_positive] : outcomes) {
    // A sum equal to the threshold counts as positive, so the border lies half a unit below it. At
    // a softness of 1, a positive on the threshold counts as sigmoid(0.5) ≈ 0.62 right, and one
    // just below it as 0.38.
    right[is_positive] += sigmoid((is_positive ? 1 : -1) * (sum - threshold + 0.5f) / softness);
    ++count[is_positive];
  }
  // Both classes need at least one outcome, or this divides 0 by 0.
  return (right[0] / count[0] + right[1] / count[1]) / 2;
}

// Puts the default threshold at the best decision point, and stretches the sums so that a typical
// face scores 40 points from it.
std::vector<weak_learner> calibrated(const expression_plan& plan, const trained_model& model,
                                     const face_list& validation) {
  // Table values up to about 8 fit into 16 bits at this scale.
  constexpr int32_t unit = 4096;  // a trial sum for log odds of 1
  std::vector<outcome> trial = classify_views(plan, model.stored(unit, 0), validation);
  int32_t best = 0;
  // Tries log odds from −2 to 2 in steps of 1/16. Only a strictly better point replaces `best`, so
  // 0 wins its ties.
  for (int32_t sum = -2 * unit; sum <= 2 * unit; sum += unit / 16) {
    if (balanced_accuracy(trial, sum, unit) > balanced_accuracy(trial, best, unit)) best = sum;
  }
  const auto margin = [=](outcome o) { return std::abs(o.sum - best); };
  const auto median = trial.begin() + std::ssize(trial) / 2;
  // Reorders `trial` to find the median distance from the decision point, which a few extreme
  // faces can't move much. `margin` copies `best`, so it has to be made after the search.
  std::ranges::nth_element(trial, median, {}, margin);

  const int32_t threshold = lowest_sum_scoring(plan, plan.first_positive_score);
  const double typical = lowest_sum_scoring(plan, plan.first_positive_score + 40) - threshold;
  const double stretch = typical / margin(*median);
  std::printf("the best decision point lies at log odds of %.2f\n", 1. * best / unit);
  // Maps a trial sum s to stretch × s + threshold − stretch × best. With best = 512, a median
  // margin of 2000, a threshold of 300 and `typical` = 1000, the stretch is 0.5 and the offset 44:
  // a sum of 512 lands on 300, and one of 2512 on 1300. `unit` comes in again because `stored`
  // scales log odds, not trial sums.
  return model.stored(stretch * unit, cvRound(threshold - stretch * best));
}

void validate(const expression_plan& plan, std::span<const weak_learner> model,
              const face_list& faces) {
  const std::vector<outcome> outcomes = classify_views(plan, model, faces);
  std::printf("share right with the threshold moved by -10, -5, 0, 5, 10:");
  for (const int move : {-10, -5, 0, 5, 10}) {
    // The moves are in points of score, so each is translated into a sum first. At a softness of
    // 1, a sum five units from the threshold already counts almost fully.
    const int32_t threshold = lowest_sum_scoring(plan, plan.first_positive_score + move);
    std::printf(" %.4f", balanced_accuracy(outcomes, threshold, 1));
  }
  std::puts("");
}

face_mix blink_faces(const fs::path& data) {
  // One closed eye is enough, so a wink goes with the closed faces, while `cut_eye` still labels
  // each eye by itself.
  const auto is_closed = [](const annotated_face& f) { return f.closed[0] + f.closed[1] > 0; };
  face_list open = load_blink_faces(data, share::fitting);
  face_list closed = open;
  // `closed` must have been copied from `open` before this erases from it.
  std::erase_if(open, is_closed);
  std::erase_if(closed, std::not_fn(is_closed));
  face_mix faces;
  faces.add(closed, 47).add(open, 28).add(load_backgrounds(data), 2);
  faces.add(load_unlabelled_faces(data), 24);  // portraits: nearly all their eyes are open
  return faces;
}

face_mix smile_faces(const fs::path& data) {
  const face_list all = load_smile_faces(data, share::fitting);
  face_mix faces;
  faces.add(all, 60)
      .add(from_sources(all, {"genki4k"}), 20)
      .add(from_sources(all, {"celebahq"}), 24);
  faces.add(load_backgrounds(data), 2);
  return faces;
}

}  // namespace
}  // namespace kob::training

int main(int argc, char** argv) {
  using namespace kob::training;
  bool smile = false;
  fs::path out;
  unsigned seed = 1;
  int steps = 4000;
  const fs::path data = command_line("Trains the blink model or the smile model")
                            .option("--smile", smile, "The smile instead of the blink")
                            .option("--out", out, "Instead of the file under models/")
                            .option("--seed", seed, "Of all random choices")
                            .option("--steps", steps, "Of fitting the tables")
                            .parse(argc, argv);
  // The OpenMP loops already use the cores; threads of OpenCV's own would compete with them.
  cv::setNumThreads(1);
  if (out.empty()) out = smile ? "models/smile.bin" : "models/blink.bin";
  const expression_plan& plan = smile ? smile_plan : blink_plan;

  const face_mix faces = smile ? smile_faces(data) : blink_faces(data);
  trained_model model = choose_grids(plan, faces, seed);
  fit_tables(model, plan, faces, steps, seed);

  // Of the smiles, only GENKI-4K's labels are good enough to place the threshold by.
  const face_list all = (smile ? load_smile_faces : load_blink_faces)(data, share::validation);
  const face_list trusted = smile ? from_sources(all, {"genki4k"}) : all;
  const std::vector<weak_learner> stored = calibrated(plan, model, trusted);
  // The file is the learners' memory as it stands, so a change to the fields of `weak_learner`
  // changes the format.
  write_file(out,
             {reinterpret_cast<const uint8_t*>(stored.data()), std::span(stored).size_bytes()});
  validate(plan, stored, trusted);
}
