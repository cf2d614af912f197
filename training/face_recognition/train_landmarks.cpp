// Trains the landmark regression by supervised descent: each stage is a ridge regression from the
// features at the present landmarks to the way that is left. Every stage sees fresh variations of
// the faces, so it learns from errors that the earlier stages were not fitted to.
#include <map>
#include <memory>

#include "module/engines/face_recognition/landmarks/regression.h"
#include "training/common/augmentation.h"
#include "training/common/command_line.h"
#include "training/common/files.h"
#include "training/common/images.h"
#include "training/face_recognition/detection.h"
#include "training/face_recognition/labelled_faces.h"
#include "training/face_recognition/linear_algebra.h"
#include "training/face_recognition/variation.h"

namespace kob::training {
namespace {

using namespace face_recognition;

struct boxed_face : labelled_face {
  std::optional<face_box> detected;  // with the true roll
};

using faces = std::vector<boxed_face>;

constexpr int output_count = 2 * landmark_count;
// Two teams placed the points, each in its own way. The inputs are a constant for the bias, a flag
// that takes up the second team's habits and is dropped from the model, and the features.
constexpr int input_count = 2 + patch_feature_count;

struct settings {
  fs::path out = "models";
  unsigned seed = 1;
  int samples = 120000;
  double ridge = 1e-5;
  int careful_weight = 8;
  bool validate = false;
};

bool is_carefully_labelled(const labelled_face& face) { return face.source == "lfpw"; }

face_box expected_box_of(const face_shape& shape) {
  return expected_box(eyes_of(shape), shape[mouth_centre]);
}

boxed_face boxed(const labelled_face& face) {
  const std::optional<face_region> found = detect_middle_face(face.gray);
  if (!found) return {face, std::nullopt};
  return {face, face_box{to_point(rect_centre(found->rect)), 1.0 * rect_width(found->rect),
                         expected_box_of(face.shape).roll}};
}

// Both sides of each face.
faces read_boxed_faces(const fs::path& data) {
  const std::vector<labelled_face> labelled = read_labelled_faces(data, "train");
  faces all(2 * labelled.size());
#pragma omp parallel for schedule(dynamic, 16)
  for (size_t i = 0; i < labelled.size(); ++i) {
    all[2 * i] = boxed(labelled[i]);
    all[2 * i + 1] = boxed(mirrored(labelled[i]));
  }
  return all;
}

// Level, and centred in a frame of the stored size.
face_shape mean_shape_of(const faces& all) {
  constexpr float stored_height = 0.224f;
  face_shape sum{};
  for (const labelled_face& face : all) {
    const auto [left, right] = eyes_of(face.shape);
    const point line = (right - left) * (1 / dot(right - left, right - left));
    const face_shape level =
        fld_apply_fit(face.shape, {(left + right) * 0.5f, {}, line.x, -line.y});
    for (int i = 0; i < landmark_count; ++i) sum[i] = sum[i] + level[i];
  }
  const box extent = fld_shape_extent(sum);
  return fld_apply_fit(sum, {extent.centre(), {}, stored_height / extent.height(), 0});
}

// Mostly near upright, and now and then close to the picture's edge.
boxed_face varied(boxed_face face, cv::RNG& random) {
  const double roll = happens(0.06, random) ? random.uniform(-180.0, 180.0) : random.gaussian(6);
  const double scale = random.uniform(0.75, 1.15);
  const auto side = static_cast<int>(scale * (happens(0.1, random) ? 150 : 200));
  const similarity_transform move = centring(fld_shape_centroid(face.shape), side, roll, scale);
  face.gray = warped(face.gray, move, side);
  face.shape = fld_apply_fit(face.shape, move);
  if (auto& box = face.detected) box = {move(box->centre), box->side * scale, box->roll + roll};
  if (happens(0.5, random)) degrade(face.gray, 1.2, random);
  return face;
}

// The detector's own box, a box by its convention, or the rectangle made from the eyes.
face_region start_for(const boxed_face& face, cv::RNG& random) {
  const double error_scale = happens(0.15, random) ? 1.8 : 1;
  if (happens(0.35, random)) {
    return simulate_eye_region(eyes_of(face.shape), face.gray, error_scale, random);
  }
  return face.detected && happens(0.6, random)
             ? simulate_detection(*face.detected, face.gray, 0.6 * error_scale, random)
             : simulate_detection(expected_box_of(face.shape), face.gray, error_scale, random);
}

// The points of the crop that the engine maps back onto `shape`. A rotated crop adds half a pixel
// on the way there and on the way back.
face_shape target_in_crop(const face_shape& shape, const fld_crop_transform& transform) {
  const point excess = point{-0.5f, -0.5f} * (transform.rotated ? 1 : 0);
  return fld_translate_shape(fld_apply_fit(fld_translate_shape(shape, excess), transform.to_crop),
                             excess);
}

// Fills one column of each matrix. A sample weighs less the further off it is, as the aim is the
// mean distance and not its square.
void draw_sample(const boxed_face& original, const landmark_model& model, cv::RNG& random,
                 fld_core& core, Eigen::Ref<vector> input, Eigen::Ref<vector> output) {
  const boxed_face face = varied(original, random);
  const auto found = regress_in_crop(core, model, as_plane(face.gray), start_for(face, random));
  if (!found) return;
  const face_shape& present = *found;
  const face_shape truth = target_in_crop(face.shape, core.crop.transform());
  fld_extract_features(core.crop, present, core.features);

  constexpr double usual_error = 0.06;
  const auto weight = static_cast<float>(
      1 / std::sqrt(std::max(1.0, landmark_error(truth, present) / usual_error)));
  input << weight, is_carefully_labelled(face) ? 0 : weight,
      weight * Eigen::Map<const vector>(core.features.data(), patch_feature_count);
  for (int i = 0; i < landmark_count; ++i) {
    const point way = (truth[i] - present[i]) * weight;
    output.segment<2>(2 * i) << way.x, way.y;
  }
}

regression_stage solve_stage(matrix scatter, matrix products, double ridge) {
  scatter.diagonal().tail(patch_feature_count).array() += static_cast<float>(ridge * scatter(0, 0));
  factorize(scatter);
  scatter.triangularView<Eigen::Lower>().solveInPlace(products);
  scatter.triangularView<Eigen::Lower>().transpose().solveInPlace(products);
  regression_stage stage;
  for (int r = 0; r < output_count; ++r) {
    stage[r].bias = products(0, r);
    std::copy_n(&products(2, r), patch_feature_count, stage[r].weights.begin());
  }
  return stage;
}

regression_stage train_stage(const faces& all, const landmark_model& model, const settings& s) {
  constexpr int batch = 4000;
  matrix scatter = matrix::Zero(input_count, input_count);
  matrix products = matrix::Zero(input_count, output_count);
  for (int first = 0; first < s.samples; first += batch) {
    matrix inputs = matrix::Zero(input_count, batch);
    matrix outputs = matrix::Zero(output_count, batch);
#pragma omp parallel
    {
      const auto core = std::make_unique<fld_core>();
#pragma omp for schedule(dynamic, 16)
      for (int i = 0; i < batch; ++i) {
        cv::RNG random = random_stream(s.seed, model.stages.size() * s.samples + first + i);
        draw_sample(all[(first + i) % all.size()], model, random, *core, inputs.col(i),
                    outputs.col(i));
      }
    }
    add_scatter(scatter, inputs);
    products.noalias() += inputs * outputs.transpose();
  }
  return solve_stage(std::move(scatter), std::move(products), s.ridge);
}

void report(const faces& some, const landmark_model& model) {
  const auto core = std::make_unique<fld_core>();
  cv::RNG random;
  std::map<std::string, std::pair<double, int>> errors;
  for (const boxed_face& face : some) {
    const auto found =
        fld_regress_landmarks(*core, model, as_plane(face.gray), start_for(face, random));
    if (!found) continue;
    errors[face.source].first += landmark_error(face.shape, *found);
    ++errors[face.source].second;
  }
  std::printf("stage %zu:", model.stages.size());
  for (const auto& [source, error] : errors) {
    std::printf("  %s %.2f %%", source.c_str(), 100 * error.first / error.second);
  }
  std::puts("");
  std::fflush(stdout);
}

void train(const fs::path& data, const settings& s) {
  const faces all = read_boxed_faces(data);
  faces training;
  faces watched;
  for (size_t i = 0; i < all.size(); ++i) {
    const bool is_watched = i / 2 % 5 == 0;
    if (is_watched) watched.push_back(all[i]);
    if (is_watched && s.validate) continue;
    training.insert(training.end(), is_carefully_labelled(all[i]) ? s.careful_weight : 1, all[i]);
  }

  const stored_shape mean = {.landmarks = mean_shape_of(training)};
  const auto stages = std::make_unique<regression_model>();
  for (size_t done = 0; done < stage_count; ++done) {
    (*stages)[done] = train_stage(training, {std::span(*stages).first(done), mean.landmarks}, s);
    report(watched, {std::span(*stages).first(done + 1), mean.landmarks});
  }
  write_file(s.out / "landmark_regression.bin", bytes_of(*stages));
  write_file(s.out / "landmark_mean_shape.bin", bytes_of(mean));
  write_file(s.out / "landmark_face_3d.bin", bytes_of(read_face_model_3d(data)));
}

}  // namespace
}  // namespace kob::training

int main(int argc, char** argv) {
  kob::training::settings s;
  const auto data =
      kob::training::command_line("Trains the landmark models of face recognition")
          .option("--out", s.out, "The folder to write to")
          .option("--seed", s.seed, "Of the variations")
          .option("--samples", s.samples, "Variations for each stage")
          .option("--ridge", s.ridge, "The penalty on the weights, for each sample")
          .option("--careful-weight", s.careful_weight, "How often the best-labelled faces count")
          .option("--validate", s.validate, "Keep the fifth that is reported on out of training")
          .parse(argc, argv);
  cv::setNumThreads(0);
  kob::training::train(data, s);
}
