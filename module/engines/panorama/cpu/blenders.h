// The CPU engine's two ramps across a seam, for feather_into().
#pragma once

#include "module/engines/panorama/feathering.h"

namespace kob::panorama {

// A linear ramp centred on the seam, for any band.
struct generic_blender {
  int band;

  void blend_luma(const seam_crossing& row) const;
  void blend_chroma(const seam_crossing& row) const;
};

// A Q7 ramp from the first blended column on, for the bands that need no division.
struct fast_blender {
  int band;

  static constexpr bool serves(int band) { return band == 16 || band == 32 || band == 64; }

  void blend_luma(const seam_crossing& row) const;
  void blend_chroma(const seam_crossing& row) const;
};

}  // namespace kob::panorama
