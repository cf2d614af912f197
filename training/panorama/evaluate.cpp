// Scores panoramas of rendered sweeps against the true cylinder.
#include <array>

#include "tests/support/sweep.h"
#include "training/common/command_line.h"
#include "training/common/files.h"
#include "training/common/images.h"
#include "training/common/scorecard.h"

namespace kob::training {
namespace {

using namespace test;

constexpr double min_matching_share = 0.93;
constexpr int sensor_noise = 4;  // luma levels either way

// A sweep_case holds an index into this list, and evaluate loads the photos in the same order, so
// index and picture agree. The names are also the photos' file names, and sweep_cases wraps its
// index at 4, the length of the list.
constexpr std::array scene_names = {"ulmer_muenster", "old_hall", "wide_street_01",
                                    "round_platform"};
// Indexed by lens.direction, so the order has to follow the PANO_DIR values.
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
      // The padding runs through 0, 24 and 48. The term n / 4 shifts the scenes by one at each new
      // size, so a direction meets another scene each time: from first_scene 0, the sizes start at
      // scenes 0, 1 and 2.
      cases.push_back({{size.x, size.y, direction, format, n % 3 * 24, sensor_noise},
                       (first_scene + n + n / 4) % 4});
    }
  }
  return cases;
}

struct evaluation {
  std::vector<scene> scenes;
  std::vector<sweep_case> cases;
  fs::path pictures;
  scorecard card;

  void score_sweeps(const std::string& engine, kob_panorama* panorama) {
    tile_count all;
    int black = 0;
    for (const sweep_case& each : cases) {
      // One handle serves all the sweeps, so each starts from a reset.
      kob_panorama_reset(panorama);
      const auto shots = film(panorama, scenes[each.scene], each.lens, panorama->max_num_images);
      kob_image result;
      // A failed run ends the whole evaluation, with no score for the remaining sweeps.
      if (kob_panorama_run(panorama, &result) < 0) throw std::runtime_error("The run failed");
      // With no separator after the engine, a file is called, say,
      // CPUulmer_muenster_640x480_right.png.
      if (!pictures.empty()) picture(result).save_png(pictures / (engine + each.name() + ".png"));

      const tile_count tiles = match_tiles(result, scenes[each.scene], each.lens, shots);
      card.at_least(engine + " " + each.name() + ", matching tiles", tiles.share(),
                    min_matching_share);
      // Tiles are summed rather than shares averaged, so a sweep with more textured tiles weighs
      // more in the total.
      all = {all.textured + tiles.textured, all.matching + tiles.matching};
      black += count_black_pixels(result);
    }
    card.at_least(engine + " all sweeps, matching tiles", all.share(), min_matching_share);
    card.at_most(engine + " all sweeps, black pixels", black, 0);
  }
};

int evaluate(int argc, char** argv) {
  evaluation run;
  int first_scene = 0;
  const fs::path data = command_line("Scores both panorama engines on rendered sweeps")
                            .option("--pictures", run.pictures, "Folder for the panoramas")
                            .option("--first-scene", first_scene, "0 to 3 cover every pairing")
                            .parse(argc, argv);
  for (const std::string name : scene_names) {
    run.scenes.emplace_back(read_photo(data / "footage/panorama/equirect" / (name + ".jpg")));
  }
  run.cases = sweep_cases(first_scene);
  // The temporary handle lives until the end of this statement, so the pointer holds throughout
  // the call.
  run.score_sweeps("CPU", make_panorama().get());
  return run.card.exit_code();
}

}  // namespace
}  // namespace kob::training

int main(int argc, char** argv) { return kob::training::evaluate(argc, argv); }
