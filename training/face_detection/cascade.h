// A cascade while it is being trained: real-valued tables, higher meaning more like a face.
#pragma once

#include "module/engines/face_detection/pose_model.h"
#include "training/common/files.h"

namespace kob::training {

using face_detection::cascade_shape;

// Features lie where a code is made from the window's own pixels.
inline constexpr int first_place = 2;
inline constexpr int places_per_side = 28;
inline constexpr int num_places = places_per_side * places_per_side;

// The codes at those places of a window, row by row.
using window_codes = std::array<uint8_t, num_places>;

struct feature {
  int32_t place;
  std::array<float, lbp_code_count> weights;
};

struct trained_stage {
  std::vector<feature> features;
  float cut = 0;  // the least sum that passes

  float sum(const window_codes& window) const;
  bool passes(const window_codes& window) const { return sum(window) >= cut; }

  // Sets the cut so that `share` of the windows pass.
  void keep(double share, std::span<const window_codes> windows);
};

struct cascade {
  cascade_shape shape;
  std::vector<trained_stage> stages;  // those trained so far

  bool passes(const window_codes& window) const;

  // The tabled shape, without features in the stages that are yet to come.
  cascade_shape shape_so_far() const;

  // As the library stores it: each stage scaled so that its cut falls on its tabled threshold.
  std::vector<uint8_t> stored() const;

  void save_checkpoint(const fs::path& path) const;

  // Takes the stages of the checkpoint, if there is one.
  void resume(const fs::path& path);
};

}  // namespace kob::training
