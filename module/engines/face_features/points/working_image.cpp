#include "module/engines/face_features/points/working_image.h"

#include "image/lbp.h"
#include "image/warp.h"
#include "module/engines/face_features/points/face_region.h"

namespace kob::face_features {
namespace {

constexpr int box_size_count = 3;
constexpr int largest_box = 2 * box_size_count - 1;

// Every map has codes only where the largest boxes fit, and 0 in this frame around them.
constexpr int margin_before = 3 * largest_box / 2;
constexpr int margin_after = 3 * largest_box - margin_before;

// The region's diagonal is shortened to a quarter, which keeps the warp within 32 bits.
point_pair quartered(const point_pair& pair) { return halved(halved(pair)); }

// `sums[i]` becomes the sum of `Count` values that lie `step` apart, centred on `values[i]`.
template <int Count, typename T>
void sum_runs(const T* __restrict values, int size, int step, int16_t* __restrict sums) {
  const int reach = Count / 2 * step;
  for (int i = reach; i < size - reach; ++i) {
    int sum = 0;
    for (int k = -Count / 2; k <= Count / 2; ++k) sum += values[i + k * step];
    sums[i] = static_cast<int16_t>(sum);
  }
}

template <int BoxSize>
void compare_boxes(const int16_t* __restrict sums, int stride, int count,
                   uint8_t* __restrict codes) {
  for (int i = 0; i < count; ++i) {
    uint8_t code = 0;
    for (int bit = 0; bit < 8; ++bit) {
      const auto [dx, dy] = lbp_directions[bit];
      code |= sums[i + BoxSize * (dy * stride + dx)] > sums[i] ? 1 << bit : 0;
    }
    codes[i] = code;
  }
}

}  // namespace

bool working_image::allocate() {
  const auto [origin, width, height] = geometry_;
  if (!pixels_.allocate(width, height) || !column_sums_.allocate(width, height) ||
      !box_sums_.allocate(width, height) || !codes_.allocate(width, box_size_count * height)) {
    return false;
  }
  fill_plane(column_sums_.view(), 0);
  fill_plane(box_sums_.view(), 0);
  fill_plane(codes_.view(), 0);
  return true;
}

void working_image::load(plane<const uint8_t> luma, const point_pair& region) {
  warp_by_2points_bilinear(luma, sampling(region), pixels_.view());
  build_feature_maps();
}

similarity working_image::sampling(const point_pair& region) const {
  return {quartered(region), quartered(geometry_.target_points())};
}

int32_t working_image::code_offset(int map_index, kob_point position) const {
  const int top = std::min(map_index, box_size_count - 1) * geometry_.height;
  return (top + position.y) * geometry_.width + position.x;
}

// The rows are short, so each plane is taken as one long row, which vectorises well. What that
// leaves where two rows meet falls into the margins.
template <int BoxSize>
void working_image::build_feature_map() {
  const auto [origin, width, height] = geometry_;
  sum_runs<BoxSize>(pixels_.view().data, width * height, width, column_sums_.view().data);
  sum_runs<BoxSize>(column_sums_.view().data, width * height, 1, box_sums_.view().data);

  const int rows = height - margin_before - margin_after;
  uint8_t* codes = &codes_.view().at(margin_before, BoxSize / 2 * height + margin_before);
  compare_boxes<BoxSize>(&box_sums_.view().at(margin_before, margin_before), width, rows * width,
                         codes);
  constexpr int gap = margin_after + margin_before;
  for (int y = 1; y <= rows; ++y) std::fill_n(codes + y * width - gap, gap, 0);
}

void working_image::build_feature_maps() {
  build_feature_map<1>();
  build_feature_map<3>();
  build_feature_map<largest_box>();
}

}  // namespace kob::face_features
