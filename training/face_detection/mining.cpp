/*
 * Runs a partly trained cascade over rendered pictures and collects the windows it lets through,
 * as faces or as false alarms for further training. A scanner is built from the stored form of a
 * model and hands each pyramid level to a callback. The gatherers there compare hits with the
 * scene's known face and copy out the codes they keep. `gather_faces` does not scan: it renders
 * single windows and tests them with the float tables.
 */
#include "training/face_detection/mining.h"

#include "module/engines/face_detection/face_candidate.h"
#include "tests/support/checked.h"
#include "training/common/augmentation.h"
#include "training/common/images.h"

namespace kob::training {
namespace {

using face_detection::classifier_face;
using face_detection::window_side;

// Few windows from each of many pictures teach more than many from a few.
constexpr size_t max_windows_per_picture = 10;

// `places` is a view of the array's own memory, so the copy fills `window`. A window at (10, 4)
// takes columns 12 to 39 and rows 6 to 33 of the map.
window_codes codes_at(plane<const uint8_t> map, int x, int y) {
  window_codes window;
  const plane<uint8_t> places = {window.data(), places_per_side, places_per_side, places_per_side};
  kob_rect area = places.bounds();
  rect_translate(area, x + first_place, y + first_place);
  copy_plane(map.cropped(area), places);
  return window;
}

// Adds an even sample of a scene's false alarms, and returns how many it had.
size_t sample_false_alarms(scanner& scan, const scene& view, window_list& windows, cv::RNG& rng) {
  // This scene's sample starts here, so that replacements never touch the windows of earlier
  // scenes.
  const size_t first = windows.size();
  size_t seen = 0;
  scan.scan(view.gray, [&](const scanner::level& level) {
    for (const classifier_face& hit : level.hits) {
      if (view.is_on_face(level.square(hit))) continue;
      if (++seen <= max_windows_per_picture) {
        // Reservoir sampling: the first ten hits fill the slots, and hit number n then replaces a
        // random one with chance 10 / n. The eleventh gets in 10 times out of 11. In the end every
        // hit had the same chance, without all being stored.
        windows.push_back(level.window(hit));
      } else if (const size_t slot = rng(seen); slot < max_windows_per_picture) {
        windows[first + slot] = level.window(hit);
      }
    }
  });
  return seen;
}

void add_best_views(scanner& scan, const scene& view, const trained_stage& judge,
                    window_list& windows) {
  std::multimap<float, window_codes, std::greater<>> by_sum;
  scan.scan(view.gray, [&](const scanner::level& level) {
    for (const classifier_face& hit : level.hits) {
      if (!view.fits_face(level.square(hit))) continue;
      const window_codes window = level.window(hit);
      by_sum.emplace(judge.sum(window), window);
      // The largest sums come first, so the one dropped is the worst. The best views are thus
      // chosen across all levels of the pyramid.
      if (by_sum.size() > face_detection::min_hits_per_face) by_sum.erase(std::prev(by_sum.end()));
    }
  });
  for (const auto& [sum, window] : by_sum) windows.push_back(window);
}

}  // namespace

window_codes scanner::level::window(const classifier_face& hit) const {
  return codes_at(codes, hit.x, hit.y);
}

cv::Rect2d scanner::level::square(const classifier_face& hit) const {
  return {hit.x * scale, hit.y * scale, window_side * scale, window_side * scale};
}

scanner::scanner(const cascade& model) {
  const std::vector<uint8_t> stored = model.stored();
  test::checked(classifier_.construct({model.shape_so_far(), stored.data()}));
}

// Starts at the picture's own size and shrinks until a window no longer fits; a smaller picture
// gets no visit. The level and the hits are reused, so a visitor must copy what it keeps.
void scanner::scan(const cv::Mat& gray, const std::function<void(const level&)>& visit) {
  for (face_detection::level_size size = {gray.cols, gray.rows}; size.holds_window();
       size = size.next()) {
    test::checked(level_.create(as_plane(gray), size));
    test::checked(classifier_.run(level_, memory_, hits_));
    visit({static_cast<float>(gray.cols) / static_cast<float>(size.width), level_.mlbp(), hits_});
  }
}

std::vector<cv::Mat1b> orientations(const cv::Mat1b& gray) {
  std::vector<cv::Mat1b> all;
  for (const cv::Mat1b& base : {gray, cv::Mat1b(gray.t())}) {
    all.push_back(base);
    // Flips over both axes, top to bottom, and left to right. With the transposed base this gives
    // eight pictures.
    for (const int axis : {-1, 0, 1}) cv::flip(base, all.emplace_back(), axis);
  }
  return all;
}

window_list gather_faces(const corpus& photos, const cascade& model, double max_shift, size_t count,
                         cv::RNG& rng) {
  face_detection::scaled_image level;
  window_list windows;
  windows.reserve(count);
  while (windows.size() < count) {
    const cv::Mat1b gray = render_window(photos, model.shape, max_shift, rng);
    test::checked(level.create(as_plane(gray), {window_side, window_side}));
    const window_codes window = codes_at(level.mlbp(), 0, 0);
    // Without stages every window passes. Later this repeats until enough get through, so a strict
    // cascade needs many more renderings than `count`.
    if (model.passes(window)) windows.push_back(window);
  }
  return windows;
}

window_list gather_best_views(const corpus& photos, const cascade& model, size_t count,
                              cv::RNG& rng) {
  cascade earlier = model;
  // The latest stage only ranks the hits. Were it left in the scan, views that it rejects now
  // could not be picked for it to learn. The model needs at least one stage.
  earlier.stages.pop_back();
  scanner scan(earlier);
  window_list windows;
  windows.reserve(count + face_detection::min_hits_per_face);
  while (windows.size() < count) {
    add_best_views(scan, render_face(photos, model.shape, rng), model.stages.back(), windows);
  }
  return windows;
}

window_list gather_false_alarms(const corpus& photos, const cascade& model, size_t count,
                                int max_scenes, cv::RNG& rng) {
  scanner scan(model);
  window_list windows;
  int scenes = 0;
  size_t seen = 0;
  for (; scenes < max_scenes && windows.size() < count; ++scenes) {
    // Other orientations are worth scanning only once false alarms have become rare.
    for (const cv::Mat1b& gray : orientations(render_strange_background(photos, rng).gray)) {
      const size_t found = sample_false_alarms(scan, {gray}, windows, rng);
      seen += found;
      // More than 200 false alarms in one orientation end the scene's turns, as each orientation
      // adds at most ten windows anyway.
      if (found > 20 * max_windows_per_picture) break;
    }
    if (happens(0.5, rng)) {
      seen += sample_false_alarms(scan, render_decoy(photos, model.shape, rng), windows, rng);
    }
  }
  std::printf("%-12s took %zu of %zu false alarms from %d scenes\n", model.shape.name,
              windows.size(), seen, scenes);
  return windows;
}

}  // namespace kob::training
