#include "module/engines/image_montage/seam.h"

#include <array>

#include "module/engines/image_montage/seam_kernels.h"

namespace kob::image_montage {
namespace {

// The band of a seam, and how the seam runs through it.
struct SeamInfo {
  seam_kind kind;
  int first;    // the band's first column, or its first row when the seam is horizontal
  int breadth;  // at least 2
  int count;    // steps of the seam

  bool is_horizontal() const { return kind == seam_kind::top || kind == seam_kind::bottom; }
  bool is_on_far_side() const { return kind == seam_kind::right || kind == seam_kind::bottom; }
};

SeamInfo band_of(const seam_scene& scene, seam_kind kind) {
  constexpr int min_breadth = 2;
  const auto before = [&](int object_first, int count) {
    return SeamInfo{kind, 0, std::max(object_first, min_breadth), count};
  };
  const auto after = [&](int object_last, int extent, int count) {
    const int first = std::min(object_last + 1, extent - min_breadth);
    return SeamInfo{kind, first, extent - first, count};
  };
  switch (kind) {
    case seam_kind::left: return before(scene.object.left, scene.height);
    case seam_kind::top: return before(scene.object.top, scene.width);
    case seam_kind::right: return after(scene.object.right, scene.width, scene.height);
    default: return after(scene.object.bottom, scene.height, scene.width);
  }
}

void measure_row(const seam_scene& scene, int x, int y, int count, int32_t* costs) {
  square_gray_differences(scene.main_image.pixel(x, y), scene.patch.pixel(x, y), count, costs);
  if (scene.forbidden.empty()) return;
  const uint8_t* forbidden = &scene.forbidden.at(x, y);
  for (int i = 0; i < count; ++i) costs[i] += forbidden_cost * forbidden[i];
}

void measure_vertical_band(const seam_scene& scene, const SeamInfo& band, plane<int32_t> costs) {
  for (int y = 0; y < band.count; ++y) {
    measure_row(scene, band.first, y, band.breadth, costs.row(y));
  }
}

// Transposes the band, a cache-sized strip at a time, so that its seam too runs down the rows.
void measure_horizontal_band(const seam_scene& scene, const SeamInfo& band, plane<int32_t> costs) {
  constexpr int strip_width = 128;
  std::array<int32_t, strip_width> row;
  for (int x = 0; x < band.count; x += strip_width) {
    const int count = std::min(strip_width, band.count - x);
    for (int y = 0; y < band.breadth; ++y) {
      measure_row(scene, x, band.first + y, count, row.data());
      for (int i = 0; i < count; ++i) costs.at(y, x + i) = row[i];
    }
  }
}

// Ties go to the outer side of the region.
int cheapest_end(const int32_t* totals, const SeamInfo& band) {
  int best = 0;
  for (int i = 1; i < band.breadth; ++i) {
    if (totals[i] < totals[best] || (totals[i] == totals[best] && band.is_on_far_side())) best = i;
  }
  return best;
}

// Which of the three totals around `centre` a seam comes from: -1, 0 or 1. Among equals the centre
// comes first, then the next position.
int cheapest_step(const int32_t* centre) {
  if (centre[-1] < std::min(centre[0], centre[1])) return -1;
  return centre[0] <= std::min(centre[-1], centre[1]) ? 0 : 1;
}

}  // namespace

bool find_seam(const seam_scene& scene, seam_kind kind, buffer<int32_t>& path) {
  const SeamInfo band = band_of(scene, kind);
  plane_buffer<int32_t> storage;
  if (!storage.allocate(band.breadth + 2 * cost_row_padding, band.count)) return false;
  if (!path.allocate(band.count)) return false;

  const plane<int32_t> costs =
      storage.view().cropped({cost_row_padding, 0, cost_row_padding + band.breadth, band.count});
  if (band.is_horizontal()) {
    measure_horizontal_band(scene, band, costs);
  } else {
    measure_vertical_band(scene, band, costs);
  }
  accumulate_costs(costs);

  int position = cheapest_end(costs.row(band.count - 1), band);
  for (int step = band.count - 1; step >= 0; --step) {
    path[step] = band.first + position;
    if (step > 0) position += cheapest_step(&costs.at(position, step - 1));
  }
  return true;
}

}  // namespace kob::image_montage
