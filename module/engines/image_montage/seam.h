// One minimum-cost seam beside the object, by dynamic programming.
#pragma once

#include "module/engines/image_montage/forbidden_map.h"

namespace kob::image_montage {

enum class seam_kind { left, top, right, bottom };

// What the seams are laid through. Everything here is in the coordinates of the search region.
struct seam_scene {
  rgba_view main_image;
  rgba_view patch;
  WeightInfo forbidden;
  int width;
  int height;
  kob_rect object;
};

// Fills `path` with the seam's column in every row (left, right) or its row in every column (top,
// bottom). False when memory ran out.
[[nodiscard]] bool find_seam(const seam_scene& scene, seam_kind kind, buffer<int32_t>& path);

}  // namespace kob::image_montage
