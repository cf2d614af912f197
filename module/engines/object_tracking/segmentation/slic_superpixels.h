#pragma once

#include "module/engines/object_tracking/segmentation/lattice.h"

namespace kob::object_tracking {

// An image split into compact patches of one colour each, about 24 × 24 pixels large.
struct slic_superpixels {
  plane_buffer<int> labels;  // of the lattice points
  buffer<luv> colors;        // of the labels

  int count() const { return static_cast<int>(colors.size()); }
  int label_at(int x, int y) const { return labels.view().at(x / lattice_step, y / lattice_step); }
};

// The image's size is even. Fails for a side under 120 pixels, and for an image that falls into far
// more patches than its size calls for.
segmentation_result slic_run(const frame& img, slic_superpixels& superpixels);

}  // namespace kob::object_tracking
