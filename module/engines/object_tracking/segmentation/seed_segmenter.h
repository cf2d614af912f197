#pragma once

#include "module/engines/object_tracking/segmentation/lattice.h"
#include "module/engines/object_tracking/segmentation/region_shape.h"

namespace kob::object_tracking {

// Finds the region around `seed`, a pixel of an image of even size: the superpixel under it, and up
// to two rings of neighbours in its colour.
segmentation_result seed_segmenter_run(const frame& img, kob_point seed, region_shape& region);

}  // namespace kob::object_tracking
