/*
 * Pits the library's panorama stitching and its detection of the next frame against OpenCV, on
 * views rendered from one scene. Each factory prepares its frames and handle once and returns two
 * callables, ours and the peer's, so that preparation stays out of both. The table at the end
 * pairs each factory with its titles.
 */
#include <opencv2/imgproc.hpp>
#include <opencv2/stitching.hpp>

#include "bench/comparison.h"
#include "tests/support/handle.h"
#include "tests/support/sweep.h"

namespace kob::bench {
namespace {

using namespace test;

constexpr camera lens = {.width = 1280, .height = 720, .noise = 3};
constexpr double scene_degrees = 170;

// Frame i is turned i * step radians, so 8 frames at 0.24 span 1.68 radians, about 96 degrees of
// the scene's 170.
std::vector<picture> sweep_frames(int count, double step) {
  const scene world = scene::of_photos(scene_degrees);
  std::vector<picture> frames;
  for (int i = 0; i < count; ++i) frames.push_back(world.view(lens, {.turn = i * step}));
  return frames;
}

contenders stitching() {
  constexpr double step = 0.24;  // radians: an overlap of about 70 %
  const std::vector<picture> frames = sweep_frames(8, step);
  // The peer gets BGR images that are converted here, outside its callable.
  std::vector<cv::Mat> photos(frames.size());
  for (size_t i = 0; i < frames.size(); ++i) {
    cv::cvtColor(as_mat(frames[i]), photos[i], cv::COLOR_YUV2BGR_NV12);
  }
  // Shared ownership of the handle keeps the callable copyable.
  return {[frames, panorama = std::shared_ptr(KOB_HANDLE(panorama))] {
            const kob_panorama_parameters parameters = {70, lens.direction};
            // One handle serves repeated runs, so each starts with a reset, ahead of the
            // parameters and the frames.
            checked(kob_panorama_reset(panorama.get()));
            checked(kob_panorama_set_parameters(panorama.get(), &parameters));
            for (const picture& frame : frames) {
              checked(kob_panorama_stitch_one_image(panorama.get(), frame.get(), nullptr));
            }
            kob_image result;
            checked(kob_panorama_run(panorama.get(), &result));
          },
          [photos, stitcher = cv::Stitcher::create()] {
            cv::Mat result;
            CV_Assert(stitcher->stitch(photos, result) == cv::Stitcher::OK);
          }};
}

// The camera rocks between two views. Our time includes reducing the preview; the peer's does not.
contenders detection() {
  constexpr double step = 0.02;  // radians
  const std::vector<picture> previews = sweep_frames(2, step);
  std::array<cv::Mat, 2> reduced;
  for (const int i : {0, 1}) {
    // The first 720 rows of an NV12 image are its luma; the chroma rows below are left out. The
    // result is a quarter of the size each way.
    cv::resize(as_mat(previews[i]).rowRange(0, lens.height), reduced[i], {320, 180});
    // phaseCorrelate accepts only floating-point images.
    reduced[i].convertTo(reduced[i], CV_32F);
  }
  const std::shared_ptr panorama = KOB_HANDLE(panorama);
  // Detection needs a stitched frame to compare with, so the first view goes in beforehand.
  checked(kob_panorama_stitch_one_image(panorama.get(), previews[0].get(), nullptr));
  return {[previews, panorama, shown = 0]() mutable {
            kob_point offset;
            kob_panorama_direction direction = PANO_DIR_UNKNOWN;
            // The index flips before use: the first run shows view 1, the next view 0, and so on.
            checked(kob_panorama_detect_frame_to_stitch(panorama.get(), previews[shown ^= 1].get(),
                                                        &offset, &direction));
          },
          [reduced] { cv::phaseCorrelate(reduced[0], reduced[1]); }};
}

const comparison comparisons[] = {
    {"Panorama of eight 1280x720 frames", "OpenCV Stitcher", stitching},
    {"Panorama detection, 1280x720 preview", "OpenCV phaseCorrelate", detection},
};

}  // namespace
}  // namespace kob::bench
