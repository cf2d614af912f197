// Places the landmarks on one face: a cascade of linear regressions, from the mean shape onward.
#pragma once

#include <optional>

#include "module/engines/face_recognition/landmarks/landmark_model.h"

namespace kob::face_recognition {

// The work memory of a regression; too large for a stack.
struct fld_core {
  face_crop crop;
  alignas(block_alignment) patch_features features{};
};

// The landmarks in image pixels. Nothing for a face that is under 30 pixels wide or high, or so
// much wider than high that its crop does not fit. The rectangle lies within `gray`.
std::optional<face_shape> fld_regress_landmarks(fld_core& core, const landmark_model& model,
                                                plane<const uint8_t> gray, const face_region& face);

// The same, left in the pixels of `core.crop`.
std::optional<face_shape> regress_in_crop(fld_core& core, const landmark_model& model,
                                          plane<const uint8_t> gray, const face_region& face);

}  // namespace kob::face_recognition
