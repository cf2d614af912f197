/*
 * Moves a mean shape onto one face in crop pixels, stage by stage, and maps the result back to the
 * image. Each stage reads features at the shape that the previous one left, so the stages depend
 * on their order. The crop in `core` supplies both the gradients and the transforms.
 */
#include "module/engines/face_recognition/landmarks/regression.h"

#include "module/engines/face_recognition/landmarks/regression_kernels.h"

namespace kob::face_recognition {
namespace {

constexpr int min_face_side = 30;  // pixels

// Rows 2i and 2i + 1 give the x and y steps of landmark i. All steps come from the same features,
// taken before any landmark moved.
void apply_stage(const regression_stage& stage, const patch_features& features, face_shape& shape) {
  const auto move = [&](const regression_row& row) {
    return row.bias + dot_product(features, row.weights.data());
  };
  for (int i = 0; i < landmark_count; ++i) {
    shape[i] = shape[i] + point{move(stage[2 * i]), move(stage[2 * i + 1])};
  }
}

}  // namespace

std::optional<face_shape> regress_in_crop(fld_core& core, const landmark_model& model,
                                          plane<const uint8_t> gray, const face_region& face) {
  if (std::min(rect_width(face.rect), rect_height(face.rect)) < min_face_side) return std::nullopt;
  if (!core.crop.fld_crop_face(gray, face)) return std::nullopt;

  const face_shape initial =
      fld_rotate_shape(fld_place_mean_shape(face.rect, model.mean_shape), face.angle);
  // The transform belongs to the crop just made, so this cannot come before fld_crop_face.
  face_shape shape = fld_apply_fit(initial, core.crop.transform().to_crop);
  // Once per face, not per stage: values that a patch does not write carry over between stages.
  core.features.fill(0);
  for (const regression_stage& stage : model.stages) {
    fld_extract_features(core.crop, shape, core.features);
    apply_stage(stage, core.features, shape);
  }
  return shape;
}

std::optional<face_shape> fld_regress_landmarks(fld_core& core, const landmark_model& model,
                                                plane<const uint8_t> gray,
                                                const face_region& face) {
  const std::optional<face_shape> shape = regress_in_crop(core, model, gray, face);
  if (!shape) return std::nullopt;
  return fld_apply_fit(*shape, core.crop.transform().to_image);
}

}  // namespace kob::face_recognition
