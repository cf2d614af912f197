// Trains the five stored cascades of face detection, one to a thread, and joins them into one file.
#include <chrono>
#include <cstdio>
#include <random>

#include "training/common/command_line.h"
#include "training/face_detection/calibration.h"
#include "training/face_detection/stage_fitter.h"

namespace kob::training {
namespace {

using face_detection::num_stages;
using face_detection::stored_cascades;

double knob(const char* name, double value) {
  const char* text = getenv(name);
  return text ? atof(text) : value;
}

struct stage_plan {
  double max_shift;    // pixels: half the spacing of the grid on which the stage is first tried
  double face_weight;  // against the false alarms
  double keep;         // the share of the face windows that pass
  double smoothness;
  int rounds;  // of mining and fitting
};

// A face is seen through many windows and needs only three, so a stage may lose some of them.
const std::array<stage_plan, num_stages> plans = {{
    {knob("J0", 2), 2, knob("K0", 0.95), knob("S0", 10), 1},
    {knob("J1", 1), 2, knob("K1", 0.96), knob("S0", 10), 1},
    {knob("J", 0.7), 2, knob("K2", 0.96), knob("S2", 15), 1},
    {knob("J", 0.7), 2, knob("K3", 0.96), knob("S2", 15), 1},
    {knob("J", 0.7), knob("W4", 0.5), knob("K4", 0.85), knob("S4", 20), int(knob("R4", 1))},
}};

// The false faces that one job of each cascade may raise in a megapixel. The commoner a pose is,
// the larger its share.
constexpr std::array<double, stored_cascades.size()> false_alarm_budget = {0.03, 0.014, 0.01, 0.004,
                                                                           0.004};

struct settings {
  fs::path out = "models/face_cascades.bin";
  fs::path checkpoints = "build/face_cascades";
  std::string only;
  unsigned seed = 1;
  int windows = 300'000;
  int scenes = 20'000;
};

void train_next_stage(const split_corpus& photos, const settings& options, cascade& model,
                      cv::RNG& rng) {
  constexpr size_t validation_windows = 20'000;
  const size_t index = model.stages.size();
  const stage_plan& plan = plans[index];
  const fit_settings fit = {model.shape.feature_sizes[index], plan.face_weight, plan.smoothness};
  const size_t count = index < 2 ? options.windows / 2 : options.windows;
  const auto t0 = std::chrono::steady_clock::now();
  const auto secs = [&] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  };
  const window_list faces = gather_faces(photos.training, model, plan.max_shift, count, rng);
  const window_list held_out =
      gather_faces(photos.validation, model, plan.max_shift, validation_windows, rng);
  const double t1 = secs();

  window_list others;
  for (int round = 0; round < plan.rounds; ++round) {
    const window_list found =
        gather_false_alarms(photos.training, model, count, options.scenes, rng);
    const double t2 = secs();
    others.insert(others.end(), found.begin(), found.end());
    model.stages.resize(index + 1);
    model.stages.back() = fit_stage(faces, others, fit, rng);
    model.stages.back().keep(plan.keep, held_out);
    const auto share = [&](const window_list& w) {
      return double(
                 std::ranges::count_if(w, [&](auto& x) { return model.stages.back().passes(x); })) /
             w.size();
    };
    std::printf("%-12s stage %zu cut %.2f train faces %.3f others %.4f  t %.0f %.0f %.0f\n",
                model.shape.name, index, model.stages.back().cut, share(faces), share(others), t1,
                t2, secs());
  }
}

void calibrate(const corpus& held_out, double budget, int num_scenes, cascade& model,
               cv::RNG& rng) {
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
  calibrate(photos.validation, false_alarm_budget[index], options.scenes / 2, model, rng);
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
          .option("--only", options.only, "Train just this cascade, and write no model file")
          .option("--seed", options.seed, "Of every random choice")
          .option("--windows", options.windows, "Of each class, for each of the later stages")
          .option("--scenes", options.scenes, "The most that one search for false alarms scans")
          .parse(argc, argv);
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  cv::setNumThreads(1);
  fs::create_directories(options.checkpoints);
  const split_corpus photos = read_corpus(data);

  std::array<std::vector<uint8_t>, stored_cascades.size()> parts;
#pragma omp parallel for schedule(dynamic)
  for (size_t i = 0; i < parts.size(); ++i) {
    if (options.only.empty() || options.only == stored_cascades[i].name) {
      parts[i] = train_cascade(photos, options, i);
    }
  }

  std::vector<uint8_t> file;
  for (const auto& part : parts) file.insert(file.end(), part.begin(), part.end());
  if (options.only.empty()) write_file(options.out, file);
}
