// Trains the five stored cascades of face detection, one to a thread, and joins them into one file.
#include <cstdio>
#include <random>

#include "training/common/command_line.h"
#include "training/face_detection/calibration.h"
#include "training/face_detection/stage_fitter.h"

namespace kob::training {
namespace {

using face_detection::num_stages;
using face_detection::stored_cascades;

struct stage_plan {
  double max_shift;  // pixels: half the spacing of the grid on which the stage is first tried
  double keep;       // the share of the held-out face windows that pass
  double face_weight;
  double smoothness;
};

// A face is seen through many windows and needs only three, so a stage may lose some of them. The
// first two set the speed. The last one's cut only serves the first search for its false alarms.
constexpr std::array<stage_plan, num_stages> plans = {
    {{2, 0.94, 2, 2}, {1, 0.965, 2, 2}, {0.7, 0.98, 2, 3}, {0.7, 0.98, 2, 3}, {0.7, 0.95, 0.5, 1}}};

// The last stage is fitted again so many times, with the false alarms that it still raises.
constexpr int num_refinements = 3;

// The false faces that one job of each cascade may raise in a megapixel. The commoner a pose is,
// the larger its share.
constexpr std::array<double, stored_cascades.size()> false_alarm_budget = {0.06, 0.01, 0.02, 0.004,
                                                                           0.004};

constexpr size_t validation_windows = 20'000;

struct settings {
  fs::path out = "models/face_cascades.bin";
  fs::path checkpoints = "build/face_cascades";
  unsigned seed = 1;
  unsigned windows = 150'000;
  int scenes = 12'000;
};

// Fits the model's latest stage.
void fit(const window_list& faces, const window_list& others, const window_list& held_out_faces,
         cascade& model, cv::RNG& rng) {
  const size_t index = model.stages.size() - 1;
  const stage_plan& plan = plans[index];
  trained_stage& stage = model.stages.back();
  stage = fit_stage(faces, others,
                    {model.shape.feature_sizes[index], plan.face_weight, plan.smoothness}, rng);
  stage.keep(plan.keep, held_out_faces);
  const auto passing = std::ranges::count_if(others, [&](auto& w) { return stage.passes(w); });
  std::printf("%-12s stage %zu passes %td of its %zu false alarms\n", model.shape.name, index,
              passing, others.size());
}

void train_next_stage(const split_corpus& photos, const settings& options, cascade& model,
                      cv::RNG& rng) {
  const double max_shift = plans[model.stages.size()].max_shift;
  const size_t num_faces = size_t{2} * options.windows;
  window_list others =
      gather_false_alarms(photos.training, model, options.windows, options.scenes, rng);
  window_list faces = gather_faces(photos.training, model, max_shift, num_faces, rng);
  window_list held_out = gather_faces(photos.validation, model, max_shift, validation_windows, rng);
  model.stages.emplace_back();
  fit(faces, others, held_out, model, rng);
  if (model.stages.size() < num_stages) return;

  for (int round = 0; round < num_refinements; ++round) {
    const window_list found =
        gather_false_alarms(photos.training, model, options.windows, options.scenes, rng);
    others.insert(others.end(), found.begin(), found.end());
    faces = gather_best_views(photos.training, model, num_faces, rng);
    held_out = gather_best_views(photos.validation, model, validation_windows, rng);
    fit(faces, others, held_out, model, rng);
  }
}

void calibrate(const corpus& held_out, double budget, int num_scenes, cascade& model,
               cv::RNG& rng) {
  constexpr double leeway = 1;  // for a cut below the one that mining used
  model.stages.back().cut -= leeway;
  const operating_curve curve(held_out, model, num_scenes, rng);
  for (const double rate : {budget * 10, budget * 3, budget, budget / 3}) {
    const float cut = curve.cut_for(rate);
    std::printf("%-12s finds %.3f of the faces at %.4f false per megapixel (cut %.2f)\n",
                model.shape.name, curve.recall_at(cut), rate, cut);
  }
  model.stages.back().cut = curve.cut_for(budget);
}

std::vector<uint8_t> train_cascade(const split_corpus& photos, const settings& options,
                                   size_t index) {
  // Each step has a generator of its own, so that a resumed run gives the same file.
  const auto generator = [&](size_t step) {
    std::seed_seq seeds{size_t{options.seed}, index, step};
    return cv::RNG(std::mt19937_64(seeds)());
  };
  cascade model{stored_cascades[index]};
  const fs::path checkpoint = options.checkpoints / model.shape.name;
  model.resume(checkpoint);
  while (model.stages.size() < num_stages) {
    cv::RNG rng = generator(model.stages.size());
    train_next_stage(photos, options, model, rng);
    model.save_checkpoint(checkpoint);
  }
  cv::RNG rng = generator(num_stages);
  calibrate(photos.validation, false_alarm_budget[index], options.scenes / 3, model, rng);
  return model.stored();
}

}  // namespace
}  // namespace kob::training

int main(int argc, char** argv) {
  using namespace kob::training;
  settings options;
  const fs::path data =
      command_line("Trains the cascades of face detection")
          .option("--out", options.out, "The model file to write")
          .option("--checkpoints", options.checkpoints, "The folder of stages to keep and resume")
          .option("--seed", options.seed, "Of every random choice")
          .option("--windows", options.windows, "The most false alarms that one search takes")
          .option("--scenes", options.scenes, "The most that one search for false alarms scans")
          .parse(argc, argv);
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  cv::setNumThreads(1);
  fs::create_directories(options.checkpoints);
  const split_corpus photos = read_corpus(data);

  std::array<std::vector<uint8_t>, stored_cascades.size()> parts;
#pragma omp parallel for schedule(dynamic)
  for (size_t i = 0; i < parts.size(); ++i) parts[i] = train_cascade(photos, options, i);

  std::vector<uint8_t> file;
  for (const auto& part : parts) file.insert(file.end(), part.begin(), part.end());
  write_file(options.out, file);
}
