// Trains the cascade that finds the eye, or the mouth corner, on the image's left.
#include <numeric>

#include "module/engines/face_features/points/face_feature_detector.h"
#include "module/engines/face_features/points/face_region.h"
#include "training/common/command_line.h"
#include "training/common/images.h"
#include "training/common/scorecard.h"
#include "training/face_features/distortion.h"
#include "training/face_features/table_boosting.h"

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
  double doubt;  // the probability of being a positive at which a window just passes
};

struct point_plan {
  point_layout layout;
  std::vector<stage_plan> stages;
  std::optional<twin> (*truth)(const annotated_face&);
};

const point_plan eye_plan = {
    eye_layout,
    {{22, 406, 2.5, 5.5, 0.05}, {98, 424, 2, 4.5, 0.07}, {300, 440, 1.2, 3.4, 0.3}},
    [](const annotated_face& face) {
      return face.source == "background" ? std::nullopt : std::optional(face.eyes);
    }};

const point_plan mouth_corner_plan = {
    mouth_corner_layout,
    {{5, 311, 2, 6, 0.025}, {10, 337, 2, 6, 0.04}, {40, 437, 2, 5, 0.07}, {100, 438, 1.5, 4, 0.25}},
    [](const annotated_face& face) { return face.mouth_corners; }};

const framing whole_face = {{-1.9, -1.5, 3.8, 3.8}, 16, 52, 9};
constexpr int windows_per_view = 10;
constexpr int candidate_count = 1000;

// The detector rounds its means down, and its shortened warp looks a little low. Teaching it a
// point this much lower makes up for both. Sideways the mirrored model rules that out.
constexpr float teaching_offset_y = 0.85;

// A box as face detection might give it. The working region is lowered along the image's axis even
// when the face is turned, which for a turned face is like a box that is far off.
point_pair simulated_box(const annotated_face& face, cv::RNG& random) {
  float eye_distance = distance(face.eyes);
  if (face.mouth_corners) {  // a head that looks aside has its eyes closer together
    const float height = distance({middle(face.eyes), middle(*face.mouth_corners)});
    eye_distance = std::max(eye_distance, (eye_distance + height / 1.1f) / 2);
  }
  const float side = eye_distance / 0.44f * std::exp(random.gaussian(0.08));
  const float error = random.uniform(0, 3) == 0 ? 0.065 : 0.035;
  const cv::Point2f corner =
      middle(face.eyes) + (gaussian_offset(error, random) - cv::Point2f(0.5, 0.33)) * side;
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
  std::vector<feature_record> candidates;
  for (int position = 0; position < layout.window_width * layout.window_height; ++position) {
    for (int map = 0; map < working_image::map_count; ++map)
      candidates.push_back({position, 0, map});
  }
  cv::Mat_<cv::Vec3i> records(candidates.size(), 1,
                              reinterpret_cast<cv::Vec3i*>(candidates.data()));
  cv::randShuffle(records, 1, &random);
  candidates.resize(candidate_count);
  return candidates;
}

// Draws windows from views of faces, mostly such as the stages so far let through.
class window_sampler {
 public:
  window_sampler(const point_plan& plan, std::span<const uint8_t> stages_so_far,
                 std::span<const feature_record> candidates)
      : plan_(plan), image_(prepare_geometry(plan.layout)) {
    CV_Assert(image_.allocate() && model_.load(stages_so_far, plan.layout, side::left, image_));
    for (const feature_record& candidate : candidates) {
      const auto [y, x] = std::div(candidate.position, plan.layout.window_width);
      offsets_.push_back(image_.code_offset(candidate.map_index, {x, y}));
    }
  }

  void draw(const annotated_face& face, const stage_plan& stage, cv::RNG& random,
            coded_samples& samples, int first_column) {
    const annotated_face view = distorted(face, whole_face, random);
    const point_pair region =
        working_region(simulated_box(view, random), view.pixels.cols, view.pixels.rows);
    image_.load(as_plane(view.pixels), region);
    weigh_windows();

    const std::optional<twin> truth = plan_.truth(view);
    const cv::Point2f best_corner =
        truth ? seen_at(truth->front(), image_.sampling(region)) -
                    cv::Point2f(plan_.layout.point.x, plan_.layout.point.y - teaching_offset_y)
              : cv::Point2f(-stage.outer, -stage.outer);
    for (int column = first_column; column < first_column + windows_per_view; ++column) {
      const auto drawn = std::ranges::lower_bound(chances_, random.uniform(0.f, chances_.back()));
      const kob_point corner = corners_[drawn - chances_.begin()];
      const float off = distance({best_corner, cv::Point2f(corner.x, corner.y)});
      samples.targets(column) =
          std::clamp((stage.outer - off) / (stage.outer - stage.inner), 0.f, 1.f);
      const uint8_t* window = image_.window_at(corner);
      for (size_t k = 0; k < offsets_.size(); ++k) samples.codes(k, column) = window[offsets_[k]];
    }
  }

 private:
  // Later passes lower the thresholds, so a stage also meets windows that were rejected before.
  void weigh_windows() {
    constexpr float chance_if_rejected = 0.03;
    const interval columns = image_.geometry().scan_x(plan_.layout);
    const interval rows = image_.geometry().scan_y(plan_.layout);
    corners_.clear();
    chances_.clear();
    for (int y = rows.first; y <= rows.last; ++y) {
      for (int x = columns.first; x <= columns.last; ++x) {
        const bool passes = model_.judge(image_.window_at({x, y}), 0).stages_left == 0;
        corners_.push_back({x, y});
        chances_.push_back(passes ? 1 : chance_if_rejected);
      }
    }
    std::partial_sum(chances_.begin(), chances_.end(), chances_.begin());
  }

  const point_plan& plan_;
  working_image image_;
  ffd_model model_;
  std::vector<int32_t> offsets_;  // of the candidates
  std::vector<kob_point> corners_;
  std::vector<float> chances_;  // cumulative
};

void append_stage(std::vector<uint8_t>& model, const stage_plan& stage,
                  std::span<const fitted_table> tables,
                  std::span<const feature_record> candidates) {
  constexpr float weight_one = 2048;
  const auto append = [&](const auto& value) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(&value);
    model.insert(model.end(), bytes, bytes + sizeof(value));
  };
  const float threshold = stage.threshold / 1024.f;
  for (const fitted_table& table : tables) append(candidates[table.candidate]);
  for (const fitted_table& table : tables) {
    for (const float value : table.values) append(static_cast<int8_t>(value > 0));
  }
  for (const fitted_table& table : tables) {
    const float value = table.values[0];
    append(cvRound(weight_one * value / (value > 0 ? 1 - threshold : -threshold)));
  }
  append(stage_trailer{stage.feature_count, stage.threshold});
}

void train_stage(std::vector<uint8_t>& model, const point_plan& plan, const stage_plan& stage,
                 const face_mix& faces, int views, boosting_plan boosting, unsigned seed) {
  cv::RNG random(seed);
  const std::vector<feature_record> candidates = draw_candidates(plan.layout, random);
  coded_samples samples(candidate_count, views * windows_per_view);
#pragma omp parallel
  {
    window_sampler sampler(plan, model, candidates);
#pragma omp for
    for (int view = 0; view < views; ++view) {
      cv::RNG own = generator_for(seed, view);
      sampler.draw(faces.draw(own), stage, own, samples, view * windows_per_view);
    }
  }
  boosting.table_count = stage.feature_count;
  boosting.tries = std::max(boosting.tries, 1000 / stage.feature_count);
  boosting.prior = std::log(stage.doubt / (1 - stage.doubt));
  boosting.vote_threshold = stage.threshold / 1024.f;
  append_stage(model, stage, boost_tables(samples, boosting, seed), candidates);
}

void validate(std::span<const uint8_t> model, const point_plan& plan, const std::string& name,
              const face_list& faces) {
  constexpr int views = 4000;
  const auto detector = face_feature_detector::create({plan.layout, model});
  double both_near = 0, middle_near = 0, error = 0, first_pass = 0;
  cv::Point2f bias;
  for (int i = 0; i < views; ++i) {
    cv::RNG random = generator_for(0, i);
    const annotated_face view = distorted(faces[i % faces.size()], whole_face, random);
    const auto [left, right, confidence] =
        detector->run(as_plane(view.pixels), simulated_box(view, random));
    const twin truth = *plan.truth(view);
    const twin off = {(cv::Point2f(left.x, left.y) - truth[0]) / distance(view.eyes),
                      (cv::Point2f(right.x, right.y) - truth[1]) / distance(view.eyes)};
    both_near += std::max(cv::norm(off[0]), cv::norm(off[1])) <= 0.10;
    middle_near += cv::norm(middle(off)) <= 0.15;
    error += (cv::norm(off[0]) + cv::norm(off[1])) / 2;
    first_pass += confidence > plan.stages.back().threshold;
    bias += middle(off);
  }
  scorecard::note(name + ": both points within 0.10 eye distances", both_near / views);
  scorecard::note(name + ": their middle within 0.15", middle_near / views);
  scorecard::note(name + ": mean error", error / views);
  scorecard::note(name + ": bias in x", bias.x / views);
  scorecard::note(name + ": bias in y", bias.y / views);
  scorecard::note(name + ": both found in the first pass", first_pass / views);
}

}  // namespace
}  // namespace kob::training

int main(int argc, char** argv) {
  using namespace kob::training;
  bool mouth = false;
  fs::path output;
  unsigned seed = 1;
  int views = 100'000;
  boosting_plan boosting = {.sweeps = 3, .tries = 16, .shrinkage = 0.8, .smoothing = 0.02};
  const fs::path data = command_line("Trains the eye model or the mouth corner model")
                            .option("--mouth", mouth, "The mouth corner instead of the eye")
                            .option("--output", output, "Instead of the file under models/")
                            .option("--seed", seed, "Of all random choices")
                            .option("--views", views, "Per stage; each takes 10 KB of memory")
                            .option("--sweeps", boosting.sweeps, "Over the features of a stage")
                            .option("--shrinkage", boosting.shrinkage, "Of each feature's weight")
                            .option("--smoothing", boosting.smoothing, "Between similar codes")
                            .parse(argc, argv);
  cv::setNumThreads(1);
  if (output.empty()) output = mouth ? "models/mouth_corner.bin" : "models/eye.bin";
  const point_plan& plan = mouth ? mouth_corner_plan : eye_plan;

  face_mix faces;
  faces.add(load_landmark_faces(data, share::fitting), 50).add(load_backgrounds(data), 2);
  if (!mouth) {
    faces.add(load_blink_faces(data, share::fitting), 25).add(load_unlabelled_faces(data), 25);
  }
  std::vector<uint8_t> model;
  for (const stage_plan& stage : plan.stages) {
    train_stage(model, plan, stage, faces, views, boosting, ++seed);
    write_file(output, model);
  }

  const face_list validation = load_landmark_faces(data, share::validation);
  validate(model, plan, "all", validation);
  validate(model, plan, "lfpw", from_sources(validation, {"lfpw"}));
  if (!mouth) validate(model, plan, "blink", load_blink_faces(data, share::validation));
}
