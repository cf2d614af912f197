// The two bundled faces, with boxes and points that were placed by hand.
#pragma once

#include "image/similarity.h"
#include "tests/support/picture.h"

namespace kob::test {

// Boxes exclude their right and bottom edges, while points name pixels. This is why turned()
// subtracts 1 for points only.
struct portrait {
  picture gray;
  kob_rect box;
  point_pair eyes;
  kob_point mouth;

  // A quarter turn clockwise.
  portrait turned() const {
    // In a picture 512 high, the eye at (203, 101) moves to (512 - 1 - 101, 203) = (410, 203). The
    // box {177, 70, 273, 166} becomes {346, 177, 442, 273}.
    const auto moved = [&](kob_point p) { return kob_point{gray->height - 1 - p.y, p.x}; };
    portrait result = {picture(gray->height, gray->width, kob_image_format_gray),
                       {gray->height - box.bottom, box.left, gray->height - box.top, box.right},
                       {moved(eyes.first), moved(eyes.second)},
                       moved(mouth)};
    for (int y = 0; y < gray->height; ++y) {
      for (int x = 0; x < gray->width; ++x) {
        *result.gray.pixel(gray->height - 1 - y, x) = *gray.pixel(x, y);
      }
    }
    return result;
  }
};

// Smiles broadly.
inline const portrait& astronaut() {
  // Read and converted at the first call, then shared. If the photo cannot be read, the call
  // throws and the next one tries again.
  static const portrait made = {picture::photo("astronaut").converted(kob_image_format_gray),
                                {177, 70, 273, 166},
                                {{203, 101}, {247, 103}},
                                {223, 141}};
  return made;
}

// Wears glasses, and keeps her lips closed.
inline const portrait& admiral() {
  static const portrait made = {picture::photo("grace_hopper").converted(kob_image_format_gray),
                                {174, 125, 364, 315},
                                {{222, 192}, {305, 189}},
                                {268, 279}};
  return made;
}

}  // namespace kob::test
