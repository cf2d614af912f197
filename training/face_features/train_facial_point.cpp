// Trains the cascade that finds the eye, or the mouth corner, on the image's left. Each stage is
// boosted to tell the windows near the point from the others. The last one is then refined for what
// counts in the end: that the mean of its hits falls on the point.
#include <numeric>

#include "module/engines/face_features/points/face_feature_detector.h"
#include "module/engines/face_features/points/face_region.h"
#include "training/common/augmentation.h"
#include "training/common/command_line.h"
#include "training/common/images.h"
#include "training/common/scorecard.h"
#include "training/face_features/distortion.h"
#include "training/face_features/table_descent.h"

namespace kob::training {
namespace {

using namespace face_features;

// A stage learns to accept the windows around the point: surely those within `inner` pixels of the
// working image, less and less out to `outer`. Early stages accept a wide disc, because the scan
// leaps after an early rejection.
struct stage_plan {
  int feature_count;
  int threshold;  // Q10
  float inner;
  float outer;
  float doubt;                 // the probability of being a positive at which a window just passes
  bool rejects_blank = false;  // even at the lowest threshold

  float target(float distance) const {
    return std::clamp((outer - distance) / (outer - inner), 0.f, 1.f);
  }
  float vote_threshold() const { return threshold / 1024.f; }
  float prior() const { return std::log(doubt / (1 - doubt)); }
};

struct point_plan {
  point_layout layout;
  std::vector<stage_plan> stages;
  // The detector rounds its means down, and its shortened warp looks a little low. Teaching it a
  // point this many pixels lower makes up for both. Sideways the mirrored model rules that out.
  float teaching_offset;
  float centring_weight;  // of the error of the hits' mean, beside the loss of each window
  std::optional<twin> (*truth)(const annotated_face&);
};

const point_plan eye_plan = {
    eye_layout,
    {{22, 406, 2.5, 7, 0.03, true}, {98, 424, 1.5, 6, 0.05}, {300, 440, 0, 5.5, 0.2}},
    1.0,
    40,
    [](const annotated_face& face) {
      return face.source == "background" ? std::nullopt : std::optional(face.eyes);
    }};

const point_plan mouth_corner_plan = {
    mouth_corner_layout,
    {{5, 311, 2, 7, 0.012}, {10, 337, 2, 7, 0.025}, {40, 437, 2, 7, 0.05}, {100, 438, 0, 8, 0.22}},
    1.2,
    20,
    [](const annotated_face& face) { return face.mouth_corners; }};

const framing whole_face = {{-1.8, -1.4, 3.6, 3.6}, 20, 52, 7};

// The working region is lowered along the image's axis even when the face is turned. To the face
// that is as if its box were off by this share of its side.
cv::Point2f slip_at(float radians) {
  constexpr float drop = 85 / 1024.f;
  const cv::Point2f image_down(std::sin(radians), std::cos(radians));
  return cv::Point2f(0, drop) - image_down * (drop * (image_down.x + image_down.y));
}

// A box as face detection might give it. The deviations were measured on its boxes.
point_pair simulated_box(const annotated_face& face, cv::RNG& random) {
  float eye_distance = distance(face.eyes);
  if (face.mouth_corners) {  // a head that looks aside has its eyes closer together
    const float height = distance({middle(face.eyes), middle(*face.mouth_corners)});
    eye_distance = std::max(eye_distance, (eye_distance + height / 1.1f) / 2);
  }
  const float side = eye_distance / 0.45f * std::exp(random.gaussian(0.07));
  cv::Point2f eyes_at = cv::Point2f(0.5, 0.33) + gaussian_offset(0.022, random);
  if (happens(0.25, random)) eyes_at.x += random.gaussian(0.05);  // shared with a profile's box
  if (happens(0.5, random)) {
    const cv::Point2f slip = slip_at(random.uniform(-1, 4) * CV_PI / 6);
    eyes_at += cv::Point2f(happens(0.5, random) ? slip.x : -slip.x, slip.y);  // for either twin
  }
  const cv::Point2f corner = middle(face.eyes) - eyes_at * side;
  return {nearest_pixel(corner), nearest_pixel(corner + cv::Point2f(side, side))};
}

// Where a point of the source is seen in the working image.
cv::Point2f seen_at(cv::Point2f point, const similarity& sampling) {
  const wide_point origin = sampling.position_of(0, 0);
  const cv::Matx22d to_source(sampling.cosine, sampling.sine, -sampling.sine, sampling.cosine);
  return to_source.inv() * (cv::Point2d(point) * static_cast<double>(sampling.unit) -
                            cv::Point2d(origin.x, origin.y));
}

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

// A new view of a face in the working image, with the windows of the search range.
class scene {
 public:
  scene(const point_plan& plan, const annotated_face& face, cv::RNG& random)
      : layout_(plan.layout), image_(prepare_geometry(plan.layout)) {
    CV_Assert(image_.allocate());
    const annotated_face view = distorted(face, whole_face, random);
    const point_pair region =
        working_region(simulated_box(view, random), view.pixels.cols, view.pixels.rows);
    image_.load(as_plane(view.pixels), region);
    if (const std::optional<twin> truth = plan.truth(view)) {
      best_corner_ = seen_at(truth->front(), image_.sampling(region)) -
                     cv::Point2f(layout_.point.x, layout_.point.y - plan.teaching_offset);
    }
  }

  // From the window that would be exactly right; far when there is no face.
  cv::Point2f offset_of(kob_point corner) const {
    return cv::Point2f(corner.x, corner.y) - best_corner_;
  }

  // The top-left corners of the windows that pass `model`, and of a share of the others.
  std::vector<kob_point> windows(const ffd_model& model, double share, cv::RNG& random) const {
    const interval columns = image_.geometry().scan_x(layout_);
    const interval rows = image_.geometry().scan_y(layout_);
    std::vector<kob_point> corners;
    for (int y = rows.first; y <= rows.last; ++y) {
      for (int x = columns.first; x <= columns.last; ++x) {
        if (model.judge(image_.window_at({x, y}), 0).stages_left == 0 || happens(share, random)) {
          corners.push_back({x, y});
        }
      }
    }
    return corners;
  }

  // A row for each feature, a column for each window.
  cv::Mat1b codes(std::span<const feature_record> features,
                  std::span<const kob_point> corners) const {
    cv::Mat1b codes(features.size(), corners.size());
    for (int k = 0; k < codes.rows; ++k) {
      const auto [y, x] = std::div(features[k].position, layout_.window_width);
      const int32_t offset = image_.code_offset(features[k].map_index, {x, y});
      std::ranges::transform(corners, codes[k],
                             [&](kob_point corner) { return image_.window_at(corner)[offset]; });
    }
    return codes;
  }

 private:
  point_layout layout_;
  working_image image_;
  cv::Point2f best_corner_ = {-100, -100};
};

// How the error of the hits' mean grows with the sum of each window: one that is about to pass
// draws the mean toward itself.
std::vector<float> centring_slopes(const scene& view, std::span<const kob_point> corners,
                                   std::span<const float> sums) {
  constexpr float sharpness = 2;    // of the step from rejected to passed, per unit of log odds
  constexpr float tolerance = 2.5;  // pixels; beyond it an error weighs linearly
  constexpr float reach = 8;        // pixels
  constexpr int min_group = 10;     // a smaller one would pull too hard
  std::vector<hit> hits;
  for (size_t i = 0; i < corners.size(); ++i) {
    if (sums[i] > 0) hits.push_back({corners[i]});
  }
  std::vector<float> slopes(corners.size());
  if (hits.empty()) return slopes;

  const hit_group group = group_hits(hits);
  cv::Point2f error;
  for (const hit& h : hits) {
    if (h.label == group.label) error += view.offset_of(h.point) / group.size;
  }
  if (cv::norm(error) > reach) return slopes;
  const cv::Point2f pull =
      error / std::max(1., cv::norm(error) / tolerance) / std::max(group.size, min_group);
  for (size_t i = 0; i < corners.size(); ++i) {
    const cv::Point2f lever = view.offset_of(corners[i]) - error;
    const float passing = sigmoid(sharpness * sums[i]);
    if (cv::norm(lever) < reach) slopes[i] = sharpness * passing * (1 - passing) * pull.dot(lever);
  }
  return slopes;
}

struct stage_draft {
  std::vector<feature_record> features;
  std::vector<fitted_table> tables;
};

// Teaches one more stage on the windows that the stages so far let through.
class stage_trainer {
 public:
  stage_trainer(const point_plan& plan, const stage_plan& stage, const face_mix& faces,
                std::span<const uint8_t> stages_so_far, unsigned seed)
      : plan_(plan), stage_(stage), faces_(faces), seed_(seed) {
    CV_Assert(earlier_.load(stages_so_far, plan.layout, side::left,
                            working_image(prepare_geometry(plan.layout))));
  }

  stage_draft boost(int views) const {
    cv::RNG random(seed_);
    const std::vector<feature_record> candidates = draw_candidates(plan_.layout, random);
    const boosting_plan boosting = {.table_count = stage_.feature_count,
                                    .sweeps = 2,
                                    .tries = std::max(32, 2000 / stage_.feature_count),
                                    .shrinkage = 0.8,
                                    .smoothing = 0.02,
                                    .prior = stage_.prior(),
                                    .vote_threshold = stage_.vote_threshold(),
                                    .rejects_blank = stage_.rejects_blank};
    stage_draft draft = {{}, boost_tables(draw_samples(candidates, views), boosting, seed_)};
    for (const fitted_table& t : draft.tables) draft.features.push_back(candidates[t.candidate]);
    return draft;
  }

  void refine(stage_draft& draft, int steps) const {
    const descent_plan descent = {.steps = steps,
                                  .rate = 0.005,
                                  .smoothing = 0.06,
                                  .decay = 0.1,
                                  .vote_threshold = stage_.vote_threshold()};
    descend(draft.tables, descent, seed_, [&](cv::RNG& random) {
      const scene view(plan_, faces_.draw(random), random);
      const std::vector<kob_point> corners = view.windows(earlier_, share_of_rejected, random);
      const cv::Mat1b codes = view.codes(draft.features, corners);
      const std::vector<float> sums = table_sums(draft.tables, codes);
      std::vector<float> slopes = centring_slopes(view, corners, sums);
      for (size_t i = 0; i < slopes.size(); ++i) {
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
      cv::RNG random = generator_for(seed_, i);
      const scene view(plan_, faces_.draw(random), random);
      std::vector<kob_point> corners;
      while (corners.empty()) corners = view.windows(earlier_, share_of_rejected, random);
      std::array<kob_point, per_view> drawn;
      for (int j = 0; j < per_view; ++j) {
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

void append_stage(std::vector<uint8_t>& model, const stage_plan& stage, const stage_draft& draft) {
  constexpr float weight_one = 2048;
  const auto append = [&](const auto& value) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(&value);
    model.insert(model.end(), bytes, bytes + sizeof(value));
  };
  for (const feature_record& feature : draft.features) append(feature);
  for (const fitted_table& table : draft.tables) {
    for (const float value : table.values) append(static_cast<int8_t>(value > 0));
  }
  for (const fitted_table& table : draft.tables) {
    append(cvRound(weight_one * vote_weight(table.values, stage.vote_threshold())));
  }
  append(stage_trailer{stage.feature_count, stage.threshold});
}

void validate(std::span<const uint8_t> model, const point_plan& plan, const std::string& name,
              const face_list& faces) {
  constexpr int views = 4000;
  const framing well_resolved = {whole_face.view, 36, 52, whole_face.roll};
  const auto detector = face_feature_detector::create({plan.layout, model});
  double both_near = 0, middle_near = 0, error = 0, confident = 0;
  cv::Point2f bias;
  for (int i = 0; i < views; ++i) {
    cv::RNG random = generator_for(0, i);
    const annotated_face view = distorted(faces[i % faces.size()], well_resolved, random);
    const point_pair box = simulated_box(view, random);
    const auto [left, right, confidence] = detector->run(as_plane(view.pixels), box);
    const twin truth = *plan.truth(view);
    const twin off = {(cv::Point2f(left.x, left.y) - truth[0]) / distance(view.eyes),
                      (cv::Point2f(right.x, right.y) - truth[1]) / distance(view.eyes)};
    both_near += std::max(cv::norm(off[0]), cv::norm(off[1])) <= 0.10;
    middle_near += cv::norm(middle(off)) <= 0.15;
    error += (cv::norm(off[0]) + cv::norm(off[1])) / 2;
    confident += confidence > plan.stages.back().threshold;
    bias += middle(off);
  }
  scorecard::note(name + ": both points within 0.10 eye distances", both_near / views);
  scorecard::note(name + ": their middle within 0.15", middle_near / views);
  scorecard::note(name + ": mean error", error / views);
  scorecard::note(name + ": bias in x", bias.x / views);
  scorecard::note(name + ": bias in y", bias.y / views);
  scorecard::note(name + ": confidence above the last threshold", confident / views);
}

// The points of LFPW are the most exact ones.
face_mix faces_for(const fs::path& data, bool mouth) {
  const face_list landmarked = load_landmark_faces(data, share::fitting);
  face_mix faces;
  faces.add(landmarked, 40).add(from_sources(landmarked, {"lfpw"}), 25);
  faces.add(load_backgrounds(data), 3);
  if (!mouth)
    faces.add(load_blink_faces(data, share::fitting), 20).add(load_unlabelled_faces(data), 20);
  return faces;
}

}  // namespace
}  // namespace kob::training

int main(int argc, char** argv) {
  using namespace kob::training;
  bool mouth = false;
  fs::path output;
  unsigned seed = 1;
  int views = 40'000;
  int steps = 6000;
  const fs::path data = command_line("Trains the eye model or the mouth corner model")
                            .option("--mouth", mouth, "The mouth corner instead of the eye")
                            .option("--output", output, "Instead of the file under models/")
                            .option("--seed", seed, "Of all random choices")
                            .option("--views", views, "To boost a stage on; each takes 16 KB")
                            .option("--steps", steps, "Of refining the last stage")
                            .parse(argc, argv);
  cv::setNumThreads(1);
  if (output.empty()) output = mouth ? "models/mouth_corner.bin" : "models/eye.bin";
  const point_plan& plan = mouth ? mouth_corner_plan : eye_plan;

  const face_mix faces = faces_for(data, mouth);
  std::vector<uint8_t> model;
  for (const stage_plan& stage : plan.stages) {
    const std::vector<uint8_t> stages_so_far = model;
    const stage_trainer trainer(plan, stage, faces, stages_so_far, ++seed);
    stage_draft draft = trainer.boost(views);
    if (&stage == &plan.stages.back()) trainer.refine(draft, steps);
    append_stage(model, stage, draft);
  }
  write_file(output, model);

  const face_list validation = load_landmark_faces(data, share::validation);
  validate(model, plan, "all", validation);
  validate(model, plan, "lfpw", from_sources(validation, {"lfpw"}));
  if (!mouth) validate(model, plan, "blink", load_blink_faces(data, share::validation));
}
