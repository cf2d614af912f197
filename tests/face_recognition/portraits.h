/*
 * Offers two photos in gray, each with a face box and eye positions in pixels of that photo.
 */
#pragma once

#include "kob/geometry.h"
#include "tests/support/picture.h"

namespace kob::test {

struct portrait {
  picture gray;
  kob_rect box;
  kob_point left_eye;
  kob_point right_eye;
};

inline const portrait& astronaut() {
  // Loaded and converted on the first call, then shared by reference, so a test that wants to
  // alter the picture must work on a copy.
  static const portrait face = {picture::photo("astronaut").converted(kob_image_format_gray),
                                {177, 70, 273, 166},
                                {203, 101},
                                {247, 103}};
  return face;
}

inline const portrait& admiral() {
  static const portrait face = {picture::photo("grace_hopper").converted(kob_image_format_gray),
                                {174, 125, 364, 315},
                                {222, 192},
                                {305, 189}};
  return face;
}

}  // namespace kob::test
