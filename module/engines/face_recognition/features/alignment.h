// Brings a face into the fixed frame in which it is described.
#pragma once

#include "image/plane.h"
#include "module/engines/face_recognition/landmarks/face_shape.h"

namespace kob::face_recognition {

inline constexpr int FACE_ALIGN_WIDTH = 256;

struct aligned_face {
  alignas(block_alignment) std::array<uint8_t, FACE_ALIGN_WIDTH * FACE_ALIGN_WIDTH> pixels;
  face_shape landmarks;

  plane<uint8_t> view() {
    return {pixels.data(), FACE_ALIGN_WIDTH, FACE_ALIGN_WIDTH, FACE_ALIGN_WIDTH};
  }
};

// Puts the eye centres at (98, 92) and (158, 92). All is black when they coincide. `gray` has
// packed rows.
void warp_face_to_template(plane<const uint8_t> gray, const face_shape& landmarks,
                           aligned_face& face);

// Stretches the logarithm of the gray levels so that an oval over the inner face spans 0..255.
// Darker and brighter pixels outside it wrap around, and the models are trained on that.
void normalize_aligned_face(aligned_face& face);

inline void align_face(plane<const uint8_t> gray, const face_shape& landmarks, aligned_face& face) {
  warp_face_to_template(gray, landmarks, face);
  normalize_aligned_face(face);
}

}  // namespace kob::face_recognition
