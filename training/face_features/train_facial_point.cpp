// Trains the cascade that finds the eye, or the mouth corner, on the image's left. Each stage is
// boosted to tell the windows near the point from the others. The last one is then refined for what
// counts in the end: that the mean of its hits falls on the point.
#include "module/engines/face_features/points/face_feature_detector.h"
#include "training/common/command_line.h"
#include "training/common/images.h"
#include "training/common/scorecard.h"
#include "training/face_features/point_scene.h"
#include "training/face_features/point_stage.h"

namespace kob::training {
namespace {

using namespace face_features;

// The stages are trained and stored in this order. The threshold of the last one is also the bar
// that `validate` holds the confidence against.
const point_plan eye_plan = {
    eye_layout,
    {{22, 406, 2.5, 7, 0.03, true}, {98, 424, 1.5, 6, 0.05}, {300, 440, 0, 5.5, 0.2}},
    0.6,
    40,
    [](const annotated_face& face) {
      // A background has no eyes to find, so it yields no truth.
      return face.source == "background" ? std::nullopt : std::optional(face.eyes);
    }};

const point_plan mouth_corner_plan = {
    mouth_corner_layout,
    {{5, 311, 2, 7, 0.012}, {10, 337, 2, 7, 0.025}, {40, 437, 2, 7, 0.05}, {100, 438, 0, 8, 0.22}},
    0.55,
    20,
    [](const annotated_face& face) { return face.mouth_corners; }};

// Runs the finished cascade from its bytes, as the library would, on simulated face boxes. `faces`
// must not be empty, and each face needs a truth, which is dereferenced unchecked; lists with
// backgrounds don't qualify.
void validate(std::span<const uint8_t> model, const point_plan& plan, const std::string& name,
              const face_list& faces) {
  constexpr int views = 4000;
  const framing well_resolved = {whole_face.view, 36, 52, whole_face.roll};
  const auto detector = face_feature_detector::create({plan.layout, model});
  double both_near = 0, middle_near = 0, error = 0, confident = 0;
  cv::Point2f bias;
  for (int i = 0; i < views; ++i) {
    // The same views for every model, so that results of different seeds compare.
    cv::RNG random = generator_for(0, i);
    const annotated_face view = distorted(faces[i % faces.size()], well_resolved, random);
    const point_pair box = simulated_box(view, random);
    const auto [left, right, confidence] = detector->run(as_plane(view.pixels), box);
    const twin truth = *plan.truth(view);
    // Errors are in eye distances, which makes faces of all sizes count alike: 4 pixels are 0.10
    // when the eyes are 40 apart.
    const twin off = {(cv::Point2f(left.x, left.y) - truth[0]) / distance(view.eyes),
                      (cv::Point2f(right.x, right.y) - truth[1]) / distance(view.eyes)};
    // The worse of the two points decides.
    both_near += std::max(cv::norm(off[0]), cv::norm(off[1])) <= 0.10;
    // Opposite errors cancel here: offsets of 0.2 and −0.2 in x put the middle right although both
    // points are off.
    middle_near += cv::norm(middle(off)) <= 0.15;
    error += (cv::norm(off[0]) + cv::norm(off[1])) / 2;
    confident += confidence > plan.stages.back().threshold;
    // Keeps the signs, so random errors average out and a steady shift remains.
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
  // The LFPW faces are in both lists, so they are drawn as part of the whole set and again by
  // themselves.
  faces.add(landmarked, 40).add(from_sources(landmarked, {"lfpw"}), 25);
  faces.add(load_backgrounds(data), 3);
  if (!mouth) {
    faces.add(load_blink_faces(data, share::fitting), 20).add(load_unlabelled_faces(data), 20);
  }
  return faces;
}

}  // namespace
}  // namespace kob::training

int main(int argc, char** argv) {
  using namespace kob::training;
  bool mouth = false;
  fs::path out;
  unsigned seed = 1;
  // At 16 KB each, the default takes about 640 MB.
  int views = 40'000;
  int steps = 6000;
  const fs::path data = command_line("Trains the eye model or the mouth corner model")
                            .option("--mouth", mouth, "The mouth corner instead of the eye")
                            .option("--out", out, "Instead of the file under models/")
                            .option("--seed", seed, "Of all random choices")
                            .option("--views", views, "To boost a stage on; each takes 16 KB")
                            .option("--steps", steps, "Of refining the last stage")
                            .parse(argc, argv);
  cv::setNumThreads(1);
  if (out.empty()) out = mouth ? "models/mouth_corner.bin" : "models/eye.bin";
  const point_plan& plan = mouth ? mouth_corner_plan : eye_plan;

  const face_mix faces = faces_for(data, mouth);
  std::vector<uint8_t> model;
  for (const stage_plan& stage : plan.stages) {
    // Compares addresses, which works because `stage` is a reference into `plan.stages`; a copy
    // would never match.
    const bool is_last = &stage == &plan.stages.back();
    // `model` holds the stages so far and gains one with each call. Raising the seed gives every
    // stage fresh draws: a seed of 1 trains the stages with 2, 3 and so on. Just the last stage
    // gets steps of refinement.
    add_stage(model, plan, stage, faces, {views, is_last ? steps : 0}, ++seed);
  }
  // Written before validation, so the model is kept even if that fails.
  write_file(out, model);

  const face_list validation = load_landmark_faces(data, share::validation);
  validate(model, plan, "all", validation);
  validate(model, plan, "lfpw", from_sources(validation, {"lfpw"}));
  // The blink faces enter the mix for the eye alone, and are checked for it alone.
  if (!mouth) validate(model, plan, "blink", load_blink_faces(data, share::validation));
}
