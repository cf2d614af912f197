// Scores panoramas of rendered sweeps against the true cylinder.
#include <array>
#include <random>

#include "tests/support/checked.h"
#include "tests/support/handle.h"
#include "tests/support/sweep.h"
#include "training/common/command_line.h"
#include "training/common/files.h"
#include "training/common/images.h"
#include "training/common/scorecard.h"

namespace kob::training {
namespace {

using namespace test;

constexpr double min_matching_share = 0.93;
constexpr double max_offset_error = 2;  // pixels
constexpr int sensor_noise = 4;         // luma levels either way

constexpr std::array scene_names = {"ulmer_muenster", "old_hall", "wide_street_01",
                                    "round_platform"};
constexpr std::array direction_names = {"", "right", "left", "down", "up"};
constexpr std::array<kob_point, 3> frame_sizes = {{{640, 480}, {1280, 720}, {1920, 1080}}};

struct sweep_case {
  camera lens;
  int scene;

  std::string name() const {
    return std::string(scene_names[scene]) + "_" + std::to_string(lens.width) + "x" +
           std::to_string(lens.height) + "_" + direction_names[lens.direction];
  }
};

// Every size in every direction. Scenes, formats and paddings take turns.
std::vector<sweep_case> sweep_cases(int first_scene) {
  std::vector<sweep_case> cases;
  for (const kob_point size : frame_sizes) {
    for (int direction = PANO_DIR_RIGHT; direction <= PANO_DIR_UP; ++direction) {
      const int n = static_cast<int>(cases.size());
      const kob_image_format format = n % 2 ? kob_image_format_nv21 : kob_image_format_nv12;
      cases.push_back({{size.x, size.y, direction, format, n % 3 * 24, sensor_noise},
                       (first_scene + n + n / 4) % 4});
    }
  }
  return cases;
}

// The GPU engine's offset shows in the size of a two-frame panorama, rounded down to even. The
// answer is in pixels beyond the step between candidates.
double offset_error(kob_panorama* panorama, const scene& world, const camera& lens,
                    const shot& first, const shot& second) {
  const kob_panorama_parameters parameters = {panorama->default_overlap_percent, lens.direction};
  checked(kob_panorama_reset(panorama));
  checked(kob_panorama_set_parameters(panorama, &parameters));
  for (const shot& each : {first, second}) {
    checked(kob_panorama_stitch_one_image(panorama, world.view(lens, each).get(), nullptr));
  }
  kob_image result;
  checked(kob_panorama_run(panorama, &result));

  const true_offset truth(lens, first, second);
  const int breadth = lens.width + lens.height - lens.length();
  const double x = result.width + 0.5 - lens.length();
  const double y = breadth - 1.5 - result.height;
  const int step_x = lens.length() > 1280 ? 2 : 1;
  return std::max(std::abs(x - truth.x) - step_x, std::abs(y - std::abs(truth.y)) - 1);
}

struct evaluation {
  std::vector<scene> scenes;
  std::vector<sweep_case> cases;
  int pairs_per_case = 2;
  fs::path pictures;
  scorecard card;

  void score_sweeps(const std::string& engine, kob_panorama* panorama) {
    tile_count all;
    int black = 0;
    for (const sweep_case& each : cases) {
      checked(kob_panorama_reset(panorama));
      const auto shots = film(panorama, scenes[each.scene], each.lens, panorama->max_num_images);
      kob_image result;
      checked(kob_panorama_run(panorama, &result));
      if (!pictures.empty()) picture(result).save_png(pictures / (engine + each.name() + ".png"));

      const tile_count tiles = match_tiles(result, scenes[each.scene], each.lens, shots);
      card.at_least(engine + " " + each.name() + ", matching tiles", tiles.share(),
                    min_matching_share);
      all = {all.textured + tiles.textured, all.matching + tiles.matching};
      black += count_black_pixels(result);
    }
    card.at_least(engine + " all sweeps, matching tiles", all.share(), min_matching_share);
    card.at_most(engine + " all sweeps, black pixels", black, 0);
  }

  // A sweep of each scene at each overlap, at half a degree per preview, driven as the manual
  // shows: the overlap is set, frames are stitched up to the first refusal, and the capture is run.
  // A sweep that answers success must show the scene.
  void score_overlaps(kob_panorama* panorama) {
    constexpr double pace = 0.5;  // degrees per preview
    constexpr camera lens = {1280, 720, PANO_DIR_RIGHT, kob_image_format_nv12, 0, sensor_noise};
    int false_successes = 0;
    for (int scene_index = 0; scene_index < std::ssize(scenes); ++scene_index) {
      for (const int overlap : {50, 60, 70, 80, 90}) {
        false_successes += !sweep_at_overlap(panorama, {lens, scene_index}, overlap, pace);
      }
    }
    card.at_most("GPU sweeps at overlaps 50 to 90 that succeed with too few matching tiles",
                 false_successes, 0);
  }

  // False when the sweep succeeds with a picture that is wrong.
  bool sweep_at_overlap(kob_panorama* panorama, const sweep_case& sweep, int overlap, double pace) {
    const std::string name = "GPU overlap " + std::to_string(overlap) + " " + sweep.name();
    const kob_panorama_parameters parameters = {overlap, sweep.lens.direction};
    checked(kob_panorama_reset(panorama));
    const kob_err set = kob_panorama_set_parameters(panorama, &parameters);
    scorecard::note(name + ", overlap refused", set != kob_success);
    if (set != kob_success) return true;

    // The previews are the frames themselves.
    const footage taken = film_until_refused(panorama, scenes[sweep.scene], sweep.lens,
                                             panorama->max_num_images, pace, sweep.lens.width);
    kob_image result;
    const kob_err run = kob_panorama_run(panorama, &result);
    scorecard::note(name + ", frame refused", taken.refusal != kob_success);
    scorecard::note(name + ", frames stitched", static_cast<double>(taken.shots.size()));
    scorecard::note(name + ", success", run == kob_success);
    if (run != kob_success) return true;
    if (!pictures.empty()) {
      picture(result).save_png(
          pictures / ("GPU_overlap_" + std::to_string(overlap) + "_" + sweep.name() + ".png"));
    }
    const double share = match_tiles(result, scenes[sweep.scene], sweep.lens, taken.shots).share();
    scorecard::note(name + ", matching tiles", share);
    return share >= min_matching_share;
  }

  // Pairs anywhere in the scene, over the engine's whole range, with a tenth less or more light.
  void score_offsets(kob_panorama* panorama) {
    std::minstd_rand random(1);
    const auto between = [&](double low, double high) {
      return std::uniform_real_distribution(low, high)(random);
    };
    double worst = -INFINITY;
    for (const sweep_case& each : cases) {
      const double aside = 0.09 * std::min(each.lens.width, each.lens.height) / each.lens.radius();
      for (int pair = 0; pair < pairs_per_case; ++pair) {
        const double start = between(0, 2.5);
        const shot first = {start, between(-aside, aside) / 2};
        const shot second = {start + between(0.13, 0.41), between(-aside, aside) / 2, 0,
                             pair % 2 ? 1.1 : 0.9};
        const double error = offset_error(panorama, scenes[each.scene], each.lens, first, second);
        worst = std::max(worst, error);
      }
    }
    card.at_most("GPU worst offset error beyond the step, pixels", worst, max_offset_error);
  }
};

int evaluate(int argc, char** argv) {
  evaluation run;
  int first_scene = 0;
  const fs::path data = command_line("Scores both panorama engines on rendered sweeps")
                            .option("--pictures", run.pictures, "Folder for the panoramas")
                            .option("--first-scene", first_scene, "0 to 3 cover every pairing")
                            .option("--pairs", run.pairs_per_case, "Offsets measured per sweep")
                            .parse(argc, argv);
  for (const std::string name : scene_names) {
    run.scenes.emplace_back(read_photo(data / "footage/panorama/equirect" / (name + ".jpg")));
  }
  run.cases = sweep_cases(first_scene);
  run.score_sweeps("CPU", KOB_HANDLE(panorama).get());
  const kob_config config = config_for_gpu(kob_panorama_get_default_config);
  const auto on_gpu = KOB_HANDLE(panorama, &config);
  run.score_sweeps("GPU", on_gpu.get());
  run.score_offsets(on_gpu.get());
  run.score_overlaps(on_gpu.get());
  return run.card.exit_code();
}

}  // namespace
}  // namespace kob::training

int main(int argc, char** argv) { return kob::training::evaluate(argc, argv); }
