// Blending by mean-value coordinates: the differences along the border, spread over the inside.
#pragma once

#include "module/engines/image_montage/boundary_cut.h"
#include "module/engines/image_montage/membrane.h"

namespace kob::image_montage {

struct MVCContext {
  adaptive_grid grid;
  plane_buffer<correction> membrane;  // over the boundary's box; unspecified where that is outside
};

// Works out the membrane. False when memory ran out or the grid's centre is not enclosed.
[[nodiscard]] bool Blending(const MVCBoundaryInfo& boundary, MVCContext& context);

// Copies the main image into `output`, which has its shape, and shows the corrected patch inside
// the border.
void ComposeResult(const kob_image& main_image, const kob_image& patch,
                   const MVCBoundaryInfo& boundary, const MVCContext& context,
                   const kob_rect& region, const kob_image& output);

}  // namespace kob::image_montage
