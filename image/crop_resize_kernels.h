// The bilinear crop-resize of rgba32 pixels.
#pragma once

#include "image/sampling.h"
#include "kob/image.h"

namespace kob {

// Destination pixel i samples the source at start + i × step.
struct resample_axis {
  int64_t start;
  int64_t step;
};

// Every sampled position lies inside the source. The alpha bytes of `dst` stay.
void sample_rgba_bilinear(const kob_image& dst, const kob_image& src, resample_axis x,
                          resample_axis y);

}  // namespace kob
