// Where a face is, as callers tell it.
#pragma once

#include <cstdint>

#include "kob/geometry.h"

namespace kob::face_recognition {

inline constexpr int max_faces = 32;  // in one call

struct face_region {
  kob_rect rect;
  int32_t angle;  // the roll in degrees, clockwise
};

inline constexpr int32_t no_tracking_id = -1;

struct preview_face {
  face_region region;
  int32_t tracking_id;  // not negative, and no other face of the frame has it
};

// The box around the face that has these eyes, cut to the image, and the roll of the eye line in
// -179..180. Eyes that coincide give a box without extent.
face_region region_from_eyes(kob_point left_eye, kob_point right_eye, int width, int height);

// A caller's region as the engine takes it: each edge on a pixel of the image, and the image's
// rotation added to the roll.
face_region region_in_image(const face_region& given, int width, int height, int32_t rotation);

}  // namespace kob::face_recognition
