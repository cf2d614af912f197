// Decides where the patch ends: four seams around the object, and the area that they enclose.
#pragma once

#include <array>

#include "module/engines/image_montage/border_trace.h"
#include "module/engines/image_montage/forbidden_map.h"

namespace kob::image_montage {

using colour_difference = std::array<int32_t, 3>;  // main image minus patch: R, G, B

struct MVCBoundaryInfo {
  plane_buffer<area> region_mask;
  plane<area> mask;  // the bounding box of the enclosed area within `region_mask`
  int x0 = 0;        // where that box lies in the search region
  int y0 = 0;
  growing_array<kob_point> points;  // the border, clockwise, relative to the box
  buffer<colour_difference> diffs;  // one for each point
};

// `object` is relative to `region`, here and below.
bool has_room_for_seams(const kob_rect& region, const kob_rect& object);

// For a region of the main image that has room, and a patch of its size. False when memory ran out
// or the enclosed area has no proper border.
[[nodiscard]] bool BoundaryCut(const kob_image& main_image, const kob_image& patch,
                               WeightInfo forbidden, const kob_rect& region, const kob_rect& object,
                               MVCBoundaryInfo& info);

}  // namespace kob::image_montage
