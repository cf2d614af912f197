// The geometry of a sweep, alike for both engines.
#pragma once

#include "kob/panorama.h"

namespace kob::panorama {

inline constexpr int max_frames = 10;

struct frame_size {
  int width = 0;
  int height = 0;

  bool operator==(const frame_size&) const = default;
};

constexpr frame_size size_of(const kob_image& image) { return {image.width, image.height}; }

constexpr bool is_vertical(kob_panorama_direction direction) {
  return direction == PANO_DIR_DOWN || direction == PANO_DIR_UP;
}

// Whether the sweep goes toward smaller coordinates.
constexpr bool goes_backward(kob_panorama_direction direction) {
  return direction == PANO_DIR_LEFT || direction == PANO_DIR_UP;
}

// How far a frame, or the camera's motion, lies on from the last frame along the sweep, in pixels
// of the frames. Negative when it went back.
constexpr int64_t step_along(kob_point offset, kob_panorama_direction direction) {
  const int64_t along = is_vertical(direction) ? offset.y : offset.x;
  return goes_backward(direction) ? -along : along;
}

// The cores know horizontal sweeps only: a vertical one reaches them turned clockwise. An odd last
// row or column has no chroma and stays behind.
constexpr frame_size size_in_core(frame_size frame, kob_panorama_direction direction) {
  const frame_size even = {frame.width & ~1, frame.height & ~1};
  return is_vertical(direction) ? frame_size{even.height, even.width} : even;
}

// Whether new content enters the turned frames from the right.
constexpr bool advances_rightward(kob_panorama_direction direction) {
  return direction == PANO_DIR_RIGHT || direction == PANO_DIR_UP;
}

// A narrower frame has a cylinder of radius 0, and a lower one leaves no canvas. The upper limit
// keeps the projection's positions and the alignment's sums within their words.
constexpr bool fits_core(frame_size turned) {
  constexpr int max_side = 16384;
  return turned.width >= 32 && turned.height >= 16 && turned.width <= max_side &&
         turned.height <= max_side;
}

// The lens is taken to see about 50 degrees along the sweep. Both are in pixels.
constexpr int focal_length(int width) { return (width >> 5) * 345 / 10; }
constexpr int cylinder_radius(int width) { return (width >> 5) * 418 / 10; }

// Columns blended on either side of a seam.
constexpr int blend_band(int width) { return static_cast<int>(width * 0.025); }

// The whole pixels in a share of a length.
constexpr int share_of(int length, float share) {
  return static_cast<int>(static_cast<float>(length) * share);
}

}  // namespace kob::panorama
