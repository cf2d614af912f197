// Scores panoramas of rendered sweeps against the true cylinder.
#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <exception>
#include <map>
#include <mutex>
#include <numbers>
#include <opencv2/imgproc.hpp>
#include <random>
#include <span>
#include <string>
#include <thread>
#include <vector>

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
constexpr int photo_count = std::ssize(scene_names);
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

// Sweeps at the paces of a slow to a brisk hand, at 30 previews a second, over frames of 4:3.
constexpr std::array paces = {0.25, 0.5, 1.0};  // degrees per preview
constexpr std::array sweep_widths = {640, 480, 320, 160};
constexpr double sweep_degrees = 140;

// Walls of 4096 × 2048 maps, swept right and left over 100 degrees by frames of ordinary sizes.
constexpr int wall_width = 4096, wall_height = 2048;
constexpr std::array wall_sweep_widths = {640, 480, 320};
constexpr double wall_sweep_degrees = 100;

// Ribbed walls, of ribs this many pixels wide. No frame of them may be refused.
constexpr std::array rib_widths = {4, 6, 8, 10};
constexpr int min_unrefused_width = 320;  // at the default overlap

// Walls of other fine textures, up to a brisk pace. Of those that can be followed, few captures may
// have a refused frame or none that is due; where the ribs lean, a motion along them cannot be
// seen.
constexpr std::array wall_names = {"plain_ribs", "uneven_ribs", "grain", "leaning_ribs"};
constexpr std::array wall_paces = {0.25, 0.5, 1.0, 1.5};  // degrees per preview
constexpr double boundary_degrees = 35;                   // into the sweep, of plain beside ribs
constexpr int plain_wall = 0;
constexpr int leaning_wall = 3;
constexpr double max_stalled_share = 0.05;

struct engine_choice {
  const char* name;
  kob_bool on_gpu;
  double canvas_frames;
};

constexpr std::array engines = {engine_choice{"CPU", kob_false, INFINITY},
                                engine_choice{"GPU", kob_true, gpu_canvas_frames}};

// The handle's limits and its default.
std::array<int, 3> overlaps_of(const kob_panorama& panorama) {
  return {panorama.min_overlap_percent, panorama.default_overlap_percent,
          panorama.max_overlap_percent};
}

// The scenes are the photos, the ribbed walls and the other walls. The first of those has a map
// for each direction, as its boundary lies ahead of either sweep.
constexpr int first_wall = photo_count + std::ssize(rib_widths);

struct wall_maps {
  int right;
  int left;
};

wall_maps maps_of_wall(int wall) {
  if (wall == plain_wall) return {first_wall, first_wall + 1};
  return {first_wall + wall + 1, first_wall + wall + 1};
}

std::string scene_name(int scene) {
  if (scene < photo_count) return scene_names[scene];
  if (scene < first_wall) return "ribs_" + std::to_string(rib_widths[scene - photo_count]);
  return wall_names[std::max(0, scene - first_wall - 1)];
}

struct speed_sweep {
  int scene;
  kob_panorama_direction direction;
  double pace;
  int width;
  double degrees = sweep_degrees;

  camera lens() const {
    return {width, width * 3 / 4, direction, kob_image_format_nv12, 0, sensor_noise};
  }
};

// Those of a pace and a width, where they are not 0.
struct sweep_subset {
  double pace = 0;
  int width = 0;

  bool holds(double each_pace, int each_width) const {
    return (pace == 0 || pace == each_pace) && (width == 0 || width == each_width);
  }
};

std::vector<speed_sweep> speed_sweeps(bool vertical, const sweep_subset& subset) {
  const int first = vertical ? PANO_DIR_DOWN : PANO_DIR_RIGHT;
  std::vector<speed_sweep> sweeps;
  // The longest first, so that the threads end together.
  for (const double pace : paces) {
    for (const int width : sweep_widths) {
      if (!subset.holds(pace, width)) continue;
      for (int scene = 0; scene < std::ssize(scene_names); ++scene) {
        for (const int direction : {first, first + 1}) {
          sweeps.push_back({scene, direction, pace, width});
        }
      }
    }
  }
  return sweeps;
}

std::vector<speed_sweep> wall_sweeps(std::span<const double> sweep_paces,
                                     std::span<const wall_maps> walls, const sweep_subset& subset) {
  std::vector<speed_sweep> sweeps;
  for (const double pace : sweep_paces) {
    for (const int width : wall_sweep_widths) {
      if (!subset.holds(pace, width)) continue;
      for (const wall_maps wall : walls) {
        sweeps.push_back({wall.right, PANO_DIR_RIGHT, pace, width, wall_sweep_degrees});
        sweeps.push_back({wall.left, PANO_DIR_LEFT, pace, width, wall_sweep_degrees});
      }
    }
  }
  return sweeps;
}

// A sweep in which no frame is due is told apart from the pictures that are wrong.
// A capture that refused every frame after the first answers with that frame as it was given: a
// capture that stalled, whose picture is not judged.
enum class verdict { right, wrong, failed, never_due, first_frame_only };

// A capture of a sweep and how its panorama compares with the truth.
struct capture_outcome {
  const char* engine;
  int overlap;
  capture_record record;
  kob_err run = kob_success;
  panorama_check check = {};

  verdict judged() const {
    if (record.due == 0) return verdict::never_due;
    if (run != kob_success) return verdict::failed;
    if (record.shots.size() == 1 && record.refused > 0) return verdict::first_frame_only;
    return check.is_right() ? verdict::right : verdict::wrong;
  }
};

// Runs the capture and compares its panorama with the truth.
capture_outcome judge_capture(kob_panorama* panorama, const engine_choice& engine, int overlap,
                              capture_record record, const scene& world, const camera& lens,
                              const fs::path& picture_file) {
  capture_outcome outcome = {engine.name, overlap, std::move(record)};
  kob_image result;
  outcome.run = kob_panorama_run(panorama, &result);
  if (outcome.run != kob_success) return outcome;
  if (!picture_file.empty()) picture(result).save_png(picture_file);
  outcome.check = check_panorama(result, world, lens, outcome.record.shots, engine.canvas_frames);
  return outcome;
}

const char* verdict_name(const capture_outcome& outcome) {
  switch (outcome.judged()) {
    case verdict::right: return "right";
    case verdict::wrong: return "WRONG";
    case verdict::failed: return "failed";
    case verdict::never_due: return "never-due";
    case verdict::first_frame_only: return "first-frame-only";
  }
  return "";
}

std::string sweep_name(const speed_sweep& sweep) {
  char name[96];
  std::snprintf(name, sizeof name, "%-14s %-5s %4.2f %4dx%-4d", scene_name(sweep.scene).c_str(),
                direction_names[sweep.direction], sweep.pace, sweep.width, sweep.width * 3 / 4);
  return name;
}

void print_capture(const speed_sweep& sweep, const capture_outcome& outcome) {
  std::printf(
      "%s %s %2d  stitched %2zu  due %2d  refused %2d  run %-22s  length %6.3f  tiles %5.3f  %s\n",
      outcome.engine, sweep_name(sweep).c_str(), outcome.overlap, outcome.record.shots.size(),
      outcome.record.due, outcome.record.refused, kob_err_to_string(outcome.run),
      outcome.check.length_ratio, outcome.check.tiles.share(), verdict_name(outcome));
}

// How wide a scene's map is for a camera: the photo averaged down to about the camera's pixels per
// radian, as a lens and a sensor would, so that neither the frames nor the true cylinder alias and
// a lone frame matches the truth. A camera as fine as the photo sees it whole.
int map_width(const camera& lens, int photo_width) {
  const auto width = static_cast<int>(2 * std::numbers::pi * lens.focal_length()) & ~1;
  return std::min(width, photo_width);
}

scene averaged_down(const kob_image& photo, int width) {
  const cv::Mat whole(photo.height, photo.width, CV_8UC4, photo.data, photo.stride);
  cv::Mat smaller;
  cv::resize(whole, smaller, {width, width * photo.height / photo.width}, 0, 0, cv::INTER_AREA);
  return scene(picture(as_image(smaller)));
}

struct evaluation {
  std::vector<picture> photos;                    // then the walls
  std::vector<scene> scenes;                      // of the photos
  std::map<std::pair<int, int>, scene> averaged;  // by scene and by the width of its map
  std::vector<sweep_case> cases;
  int pairs_per_case = 2;
  fs::path pictures;
  sweep_subset subset;
  bool swaying = false;  // the camera's pace, in the sweeps at every speed
  scorecard card;

  // Makes the scenes that these sweeps need, before any thread reads them.
  void prepare_scenes(const std::vector<speed_sweep>& sweeps) {
    for (const speed_sweep& sweep : sweeps) {
      const auto key = averaged_key(sweep);
      if (averaged.contains(key)) continue;
      averaged.emplace(key, averaged_down(*photos[key.first], key.second));
    }
  }

  std::pair<int, int> averaged_key(const speed_sweep& sweep) const {
    return {sweep.scene, map_width(sweep.lens(), photos[sweep.scene]->width)};
  }

  const scene& scene_of(const speed_sweep& sweep) const { return averaged.at(averaged_key(sweep)); }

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

  // Every sweep, each preview shown to a capture at every overlap of every engine. Cases run on
  // their own threads, each with its own handles.
  std::vector<std::vector<capture_outcome>> film_speed_sweeps(
      const std::vector<speed_sweep>& sweeps, std::span<const engine_choice> chosen, int threads) {
    prepare_scenes(sweeps);
    std::vector<std::vector<capture_outcome>> outcomes(sweeps.size());
    std::atomic<size_t> next = 0;
    std::mutex failure_lock;
    std::exception_ptr failure;
    const auto work = [&] {
      try {
        film_share_of_sweeps(sweeps, chosen, next, outcomes);
      } catch (...) {
        const std::scoped_lock lock(failure_lock);
        failure = std::current_exception();
        next = sweeps.size();
      }
    };
    std::vector<std::thread> workers;
    for (int k = 0; k < threads; ++k) workers.emplace_back(work);
    for (std::thread& worker : workers) worker.join();
    if (failure) std::rethrow_exception(failure);
    return outcomes;
  }

  void film_share_of_sweeps(const std::vector<speed_sweep>& sweeps,
                            std::span<const engine_choice> chosen, std::atomic<size_t>& next,
                            std::vector<std::vector<capture_outcome>>& outcomes) const {
    std::vector<handle<kob_panorama>> handles;
    std::vector<const engine_choice*> engine_of;
    std::vector<int> overlaps;
    for (const engine_choice& engine : chosen) {
      const kob_config config = config_for_gpu(kob_panorama_get_default_config, engine.on_gpu);
      for (const int overlap : overlaps_of(*KOB_HANDLE(panorama, &config))) {
        handles.push_back(KOB_HANDLE(panorama, &config));
        engine_of.push_back(&engine);
        overlaps.push_back(overlap);
      }
    }
    std::vector<kob_panorama*> panoramas;
    for (const auto& each : handles) panoramas.push_back(each.get());

    for (size_t index; (index = next++) < sweeps.size();) {
      const speed_sweep& sweep = sweeps[index];
      const camera lens = sweep.lens();
      const scene& world = scene_of(sweep);
      auto records =
          film_sweep(panoramas, overlaps, world, lens, {sweep.pace, sweep.degrees, swaying});
      for (size_t k = 0; k < records.size(); ++k) {
        outcomes[index].push_back(judge_capture(panoramas[k], *engine_of[k], overlaps[k],
                                                std::move(records[k]), world, lens,
                                                picture_file(sweep, *engine_of[k], overlaps[k])));
      }
      std::fprintf(stderr, "\r%zu of %zu sweeps", index + 1, sweeps.size());
    }
  }

  fs::path picture_file(const speed_sweep& sweep, const engine_choice& engine, int overlap) const {
    if (pictures.empty()) return {};
    char name[128];
    std::snprintf(name, sizeof name, "%s_%s_%s_%.2f_%d_%d.png", engine.name,
                  scene_name(sweep.scene).c_str(), direction_names[sweep.direction], sweep.pace,
                  sweep.width, overlap);
    return pictures / name;
  }

  // Sweeps at every speed, size and overlap, driven as the manual shows. No success may come with
  // a wrong picture, every sweep has frames that are due, and at the default overlap frames of
  // ordinary sizes are not refused. Vertical sweeps are told without bars.
  void score_speeds(std::span<const engine_choice> chosen, bool vertical, int threads) {
    const std::vector<speed_sweep> sweeps = speed_sweeps(vertical, subset);
    const auto outcomes = film_speed_sweeps(sweeps, chosen, threads);
    std::fprintf(stderr, "\n");
    for (const engine_choice& engine : chosen) {
      tell_speeds(engine, sweeps, outcomes, vertical);
    }
  }

  // Ribbed walls, whose sums of differences have one narrow valley over a rough floor: no success
  // with a wrong picture, and no sweep with a refused frame or none that is due.
  void score_ribbed_walls(std::span<const engine_choice> chosen, int threads) {
    std::vector<wall_maps> walls;
    for (int wall = photo_count; wall < first_wall; ++wall) walls.push_back({wall, wall});
    const std::vector<speed_sweep> sweeps = wall_sweeps(paces, walls, subset);
    const auto outcomes = film_speed_sweeps(sweeps, chosen, threads);
    std::fprintf(stderr, "\n");
    for (const engine_choice& engine : chosen) {
      const tally counted = count_outcomes(engine, sweeps, outcomes);
      const std::string prefix = std::string(engine.name) + " ribbed walls, ";
      scorecard::note(prefix + "captures", counted.captures);
      card.at_most(prefix + "successes with a wrong picture", counted.wrong, 0);
      card.at_most(prefix + "runs that fail", counted.failed, 0);
      card.at_most(prefix + "sweeps with a refused frame or none due", counted.stalled(), 0);
    }
  }

  // Walls where an axis or the overlap may tell nothing, each on its own, or only the one numbered
  // `only`: no success with a wrong picture, and on those that can be followed few captures with a
  // refused frame or none that is due.
  void score_walls(std::span<const engine_choice> chosen, int threads, int only) {
    for (int wall = 0; wall < std::ssize(wall_names); ++wall) {
      if (only >= 0 && wall != only) continue;
      const wall_maps maps[] = {maps_of_wall(wall)};
      const std::vector<speed_sweep> sweeps = wall_sweeps(wall_paces, maps, subset);
      const auto outcomes = film_speed_sweeps(sweeps, chosen, threads);
      std::fprintf(stderr, "\n");
      for (const engine_choice& engine : chosen) {
        const tally counted = count_outcomes(engine, sweeps, outcomes);
        const std::string prefix = std::string(engine.name) + " " + wall_names[wall] + ", ";
        scorecard::note(prefix + "captures", counted.captures);
        card.at_most(prefix + "successes with a wrong picture", counted.wrong, 0);
        scorecard::note(prefix + "runs that fail", counted.failed);
        scorecard::note(prefix + "captures with a refused frame", counted.refused);
        scorecard::note(prefix + "captures in which no frame is due", counted.never_due);
        const std::string stalled = prefix + "share of captures with a refused frame or none due";
        const double share = static_cast<double>(counted.stalled()) / std::max(counted.captures, 1);
        // The GPU engine finds each offset from the frames alone, so it refuses a frame whose
        // overlap with the last one is plain. The CPU engine refuses one there too where the
        // previews told too little of its motion, as they often do at 320 px.
        if (wall == leaning_wall || wall == plain_wall) {
          scorecard::note(stalled, share);
        } else {
          card.at_most(stalled, share, max_stalled_share);
        }
      }
    }
  }

  // One slow vertical sweep, with frames whose reduced previews are not a whole fraction of them,
  // at every overlap of each engine: told without bars.
  void score_vertical_sweep(std::span<const engine_choice> chosen) {
    const std::vector<speed_sweep> sweeps = {{0, PANO_DIR_DOWN, 0.25, 480}};
    const auto outcomes = film_speed_sweeps(sweeps, chosen, 1);
    std::fprintf(stderr, "\n");
    for (const capture_outcome& each : outcomes[0]) {
      print_capture(sweeps[0], each);
      char name[96];
      std::snprintf(name, sizeof name, "%s vertical sweep, %s down %.2f %d px, at %d %%, right",
                    each.engine, scene_names[sweeps[0].scene], sweeps[0].pace, sweeps[0].width,
                    each.overlap);
      scorecard::note(name, each.judged() == verdict::right);
    }
  }

  // What the captures of one engine came to.
  struct tally {
    int captures = 0, wrong = 0, failed = 0, never_due = 0, refusals = 0;
    int refused = 0;  // captures with a refused frame
    int refused_at_default = 0;

    // Captures with a refused frame, or with none that is due.
    int stalled() const { return refused + never_due; }
  };

  // Prints each capture of the engine, and counts them.
  static tally count_outcomes(const engine_choice& engine, const std::vector<speed_sweep>& sweeps,
                              const std::vector<std::vector<capture_outcome>>& outcomes) {
    tally counted;
    for (size_t index = 0; index < sweeps.size(); ++index) {
      for (const capture_outcome& each : outcomes[index]) {
        if (std::string(each.engine) != engine.name) continue;
        print_capture(sweeps[index], each);
        const bool refused = each.record.refused > 0;
        ++counted.captures;
        counted.wrong += each.judged() == verdict::wrong;
        counted.failed += each.judged() == verdict::failed;
        counted.never_due += each.judged() == verdict::never_due;
        counted.refusals += each.record.refused;
        counted.refused += refused;
        counted.refused_at_default +=
            each.overlap == 70 && sweeps[index].width >= min_unrefused_width && refused;
      }
    }
    return counted;
  }

  void tell_speeds(const engine_choice& engine, const std::vector<speed_sweep>& sweeps,
                   const std::vector<std::vector<capture_outcome>>& outcomes, bool vertical) {
    const auto [captures, wrong, failed, never_due, refusals, refused, refused_at_default] =
        count_outcomes(engine, sweeps, outcomes);
    const std::string prefix =
        std::string(engine.name) + (vertical ? " vertical" : "") + " speeds, ";
    scorecard::note(prefix + "captures", captures);
    scorecard::note(prefix + "runs that fail", failed);
    scorecard::note(prefix + "refused frames", refusals);
    if (vertical) {
      scorecard::note(prefix + "successes with a wrong picture", wrong);
      scorecard::note(prefix + "sweeps in which no frame is due", never_due);
      scorecard::note(prefix + "refusals at 70 %, 320 px or more", refused_at_default);
      return;
    }
    card.at_most(prefix + "successes with a wrong picture", wrong, 0);
    card.at_most(prefix + "sweeps in which no frame is due", never_due, 0);
    card.at_most(prefix + "captures with refusals at 70 %, 320 px or more", refused_at_default, 0);
  }

  // A frame handed an offset three times too long is refused; the capture goes on from the frame
  // before and still gives a right picture.
  void score_after_refusal(kob_panorama* panorama) {
    constexpr double pace = 0.5;
    constexpr int stretch = 3;
    constexpr int stretched_due = 2;
    const engine_choice& gpu = engines[1];
    int wrong = 0;
    for (int scene_index = 0; scene_index < photo_count; ++scene_index) {
      const speed_sweep sweep = {scene_index, PANO_DIR_RIGHT, pace, 640};
      const camera lens = sweep.lens();
      const int overlap = panorama->default_overlap_percent;
      prepare_scenes({sweep});
      const scene& world = scene_of(sweep);
      capture_record record =
          film_sweep(panorama, overlap, world, lens, {pace, sweep_degrees, swaying},
                     [](int due, kob_point& offset) {
                       if (due != stretched_due) return;
                       offset = {offset.x * stretch, offset.y * stretch};
                     });
      const capture_outcome outcome =
          judge_capture(panorama, gpu, overlap, std::move(record), world, lens, {});
      print_capture(sweep, outcome);
      const std::string name =
          "GPU after a refused frame, " + std::string(scene_names[scene_index]);
      scorecard::note(name + ", refusals", outcome.record.refused);
      scorecard::note(name + ", length ratio", outcome.check.length_ratio);
      scorecard::note(name + ", matching tiles", outcome.check.tiles.share());
      wrong += outcome.judged() != verdict::right;
    }
    card.at_most("GPU captures after a refused frame without a right picture", wrong, 0);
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

std::vector<engine_choice> chosen_engines(const std::string& name) {
  std::vector<engine_choice> chosen;
  for (const engine_choice& engine : engines) {
    std::string lower = engine.name;
    std::ranges::transform(lower, lower.begin(), [](char c) { return std::tolower(c); });
    if (name == "both" || name == lower) chosen.push_back(engine);
  }
  if (chosen.empty()) throw std::invalid_argument("--engine is cpu, gpu or both");
  return chosen;
}

// Of the walls of other textures, or -1 for all of them.
int wall_index(const std::string& name) {
  if (name.empty()) return -1;
  const auto found = std::ranges::find(wall_names, name);
  if (found == wall_names.end()) throw std::invalid_argument("--wall is a name of a wall");
  return static_cast<int>(found - wall_names.begin());
}

int evaluate(int argc, char** argv) {
  evaluation run;
  int first_scene = 0;
  bool speeds_only = false;
  bool vertical = false;
  bool ribbed_only = false;
  bool walls_only = false;
  std::string wall;
  std::string engine = "both";
  int threads = 3;
  const fs::path data =
      command_line("Scores both panorama engines on rendered sweeps")
          .option("--pictures", run.pictures, "Folder for the panoramas")
          .option("--first-scene", first_scene, "0 to 3 cover every pairing")
          .option("--pairs", run.pairs_per_case, "Offsets measured per sweep")
          .option("--speeds-only", speeds_only, "Only the sweeps at every speed and overlap")
          .option("--engine", engine, "cpu, gpu or both")
          .option("--vertical", vertical,
                  "Also the sweeps at every speed downward and upward, in place of one of them")
          .option("--swaying", run.swaying, "The camera's pace sways, in place of an even pace")
          .option("--threads", threads, "For the sweeps at every speed")
          .option("--ribbed-only", ribbed_only, "Only the sweeps over ribbed walls")
          .option("--walls-only", walls_only, "Only the sweeps over the walls of other textures")
          .option("--wall", wall,
                  "Only the sweeps over this wall: plain_ribs, uneven_ribs, grain or leaning_ribs")
          .option("--pace", run.subset.pace, "Only the sweeps at this pace, in degrees per preview")
          .option("--width", run.subset.width, "Only the sweeps with frames this wide")
          .parse(argc, argv);
  for (const std::string name : scene_names) {
    run.photos.push_back(read_photo(data / "footage/panorama/equirect" / (name + ".jpg")));
    run.scenes.emplace_back(run.photos.back());
  }
  for (const int rib : rib_widths) run.photos.push_back(ribbed_wall(wall_width, wall_height, rib));
  const std::vector<engine_choice> chosen = chosen_engines(engine);
  const int only_wall = wall_index(wall);
  walls_only = walls_only || only_wall >= 0;
  if (!walls_only) run.score_ribbed_walls(chosen, threads);
  if (ribbed_only) return run.card.exit_code();
  for (const double boundary : {boundary_degrees, -boundary_degrees}) {
    run.photos.push_back(plain_beside_ribs(wall_width, wall_height, boundary));
  }
  run.photos.push_back(uneven_ribs(wall_width, wall_height));
  run.photos.push_back(grain(wall_width, wall_height));
  run.photos.push_back(leaning_ribs(wall_width, wall_height));
  run.score_walls(chosen, threads, only_wall);
  if (walls_only) return run.card.exit_code();
  run.score_speeds(chosen, false, threads);
  if (vertical) {
    run.score_speeds(chosen, true, threads);
  } else {
    run.score_vertical_sweep(chosen);
  }
  const bool with_gpu = chosen.back().on_gpu;
  const kob_config config = config_for_gpu(kob_panorama_get_default_config);
  if (with_gpu) run.score_after_refusal(KOB_HANDLE(panorama, &config).get());
  if (speeds_only) return run.card.exit_code();

  run.cases = sweep_cases(first_scene);
  if (!chosen.front().on_gpu) run.score_sweeps("CPU", KOB_HANDLE(panorama).get());
  if (!with_gpu) return run.card.exit_code();
  const auto on_gpu = KOB_HANDLE(panorama, &config);
  run.score_sweeps("GPU", on_gpu.get());
  run.score_offsets(on_gpu.get());
  run.score_overlaps(on_gpu.get());
  return run.card.exit_code();
}

}  // namespace
}  // namespace kob::training

int main(int argc, char** argv) { return kob::training::evaluate(argc, argv); }
