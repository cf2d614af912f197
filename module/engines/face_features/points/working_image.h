#pragma once

#include "image/plane.h"
#include "module/engines/face_features/points/canonical_frame.h"

namespace kob::face_features {

// Part of a face in the canonical frame, as maps of local binary patterns: the code of a pixel
// compares the box around it with the eight boxes of the same size that touch that box.
class working_image {
 public:
  // Maps 0, 1 and 2 have boxes of 1, 3 and 5 pixels; map 3 is another name for map 2.
  static constexpr int map_count = 4;

  explicit working_image(const working_geometry& geometry) : geometry_(geometry) {}

  [[nodiscard]] bool allocate();

  // Takes in a face whose working region lies within `luma`.
  void load(plane<const uint8_t> luma, const point_pair& region);

  // The transform that load() samples with, which is slightly coarser than the region itself.
  similarity sampling(const point_pair& region) const;

  const working_geometry& geometry() const { return geometry_; }

  // The code of a position within a window is `window_at(corner)[code_offset(map, position)]`.
  const uint8_t* window_at(kob_point corner) const { return &codes_.view().at(corner.x, corner.y); }
  int32_t code_offset(int map_index, kob_point position) const;

 private:
  template <int BoxSize>
  void build_feature_map();
  void build_feature_maps();

  working_geometry geometry_;
  plane_buffer<uint8_t> pixels_;
  plane_buffer<int16_t> column_sums_;
  plane_buffer<int16_t> box_sums_;
  plane_buffer<uint8_t> codes_;  // the maps, one below the other
};

}  // namespace kob::face_features
