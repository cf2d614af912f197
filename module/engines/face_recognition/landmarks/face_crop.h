// The work image of the landmark regression: a face upright and about 128 pixels high.
#pragma once

#include "module/engines/face_recognition/face_region.h"
#include "module/engines/face_recognition/gradients.h"
#include "module/engines/face_recognition/landmarks/face_shape.h"

namespace kob::face_recognition {

// How a crop relates to its image. The two maps of a rotated crop are not quite each other's
// inverse: both add half a pixel.
struct fld_crop_transform {
  bool rotated;
  similarity_transform to_crop;
  similarity_transform to_image;
};

// The landmarks keep to a third of the crop, so its pixels are made only when asked for.
class face_crop {
 public:
  static constexpr int max_side = 320;

  // Turns to a face whose rectangle lies within `gray`, which must outlive the use of the crop.
  // False when the crop would exceed max_side.
  [[nodiscard]] bool fld_crop_face(plane<const uint8_t> gray, const face_region& face);

  const fld_crop_transform& transform() const { return transform_; }

  // The gradients of the whole crop. They are valid within `area`, the crop's rim excepted.
  plane<const gradient> gradients(const kob_rect& area);

 private:
  bool crop_upright(const kob_rect& rect);
  void crop_rotated(const face_region& face);
  void fill(const kob_rect& area);

  plane<const uint8_t> gray_;
  fld_crop_transform transform_{};
  int columns_ = 0;
  int rows_ = 0;
  kob_point origin_{};               // upright: the first source pixel
  int step_ = 0;                     // upright: source pixels per crop pixel, Q8
  similarity_transform sampling_{};  // rotated: from a crop pixel to its source
  kob_rect filled_{};
  alignas(block_alignment) std::array<uint8_t, max_side * max_side> pixels_{};
  alignas(block_alignment) std::array<gradient, max_side * max_side> gradients_{};
};

}  // namespace kob::face_recognition
