/*
 * Finds four seams around the object, marks the area between them, traces its border and measures
 * how far the two images differ along it. Each stage reads what the one before it left, so their
 * order is fixed. Three coordinate systems meet here: the main image, the search region, which the
 * patch shares, and the box around the enclosed area.
 */
#include "module/engines/image_montage/boundary_cut.h"

#include "module/engines/image_montage/seam.h"

namespace kob::image_montage {
namespace {

constexpr int min_region_side = 4;
constexpr int min_object_side = 2;
// A 2 by 2 square of inside pixels already traces to four points; a shorter loop is refused.
constexpr size_t min_border_points = 4;

// In coordinates of the region: left and right hold a column for each row, top and bottom a row
// for each column.
struct seam_paths {
  buffer<int32_t> left;
  buffer<int32_t> top;
  buffer<int32_t> right;
  buffer<int32_t> bottom;
};

bool find_seams(const seam_scene& scene, seam_paths& paths) {
  return find_seam(scene, seam_kind::left, paths.left) &&
         find_seam(scene, seam_kind::top, paths.top) &&
         find_seam(scene, seam_kind::right, paths.right) &&
         find_seam(scene, seam_kind::bottom, paths.bottom);
}

// Marks what lies between all four seams, themselves included. Returns its exclusive bounds.
kob_rect enclose(const seam_paths& paths, plane<area> mask) {
  const int32_t* top = paths.top.data();
  const int32_t* bottom = paths.bottom.data();
  const int lowest_top = std::ranges::max(paths.top);
  const int highest_bottom = std::ranges::min(paths.bottom);

  fill_plane(mask, area::outside);
  // Starts inverted, so that the first enclosed row replaces all four sides.
  kob_rect box = {mask.width, mask.height, 0, 0};
  for (int y = 0; y < mask.height; ++y) {
    const auto is_enclosed = [&](int x) { return (top[x] <= y) & (y <= bottom[x]); };
    int first = paths.left[y];
    int last = paths.right[y];
    while (first <= last && !is_enclosed(first)) ++first;
    while (first <= last && !is_enclosed(last)) --last;
    if (first > last) continue;

    area* row = mask.row(y);
    // Between the largest top and the smallest bottom each column is enclosed. With tops from 3 to
    // 7 and bottoms from 40 to 44, rows 7 to 40 are filled whole and the others are tested pixel
    // by pixel.
    if (lowest_top <= y && y <= highest_bottom) {
      std::fill(row + first, row + last + 1, area::inside);
    } else {
      // Only the ends were trimmed, so a seam that dips into this row can still leave a gap
      // between them.
      for (int x = first; x <= last; ++x) row[x] = is_enclosed(x) ? area::inside : area::outside;
    }
    box = {std::min(box.left, first), std::min(box.top, y), std::max(box.right, last + 1), y + 1};
  }
  return box;
}

// On the outer edge of the main image there is nothing to meet, so the difference is 0.
bool measure_differences(const kob_image& main_image, const kob_image& patch,
                         const kob_rect& region, MVCBoundaryInfo& info) {
  if (!info.diffs.allocate(info.points.size())) return false;
  const rgba_view old_pixels(main_image);
  const rgba_view new_pixels(patch, info.x0, info.y0);
  std::ranges::transform(info.points, info.diffs.begin(), [&](kob_point p) -> colour_difference {
    // From box to region to main image: with region.left 100, x0 5 and p.x 3, this is column 108.
    const int x = region.left + info.x0 + p.x;
    const int y = region.top + info.y0 + p.y;
    if (x == 0 || y == 0 || x == main_image.width - 1 || y == main_image.height - 1) return {};
    const uint8_t* a = old_pixels.pixel(x, y);
    const uint8_t* b = new_pixels.pixel(p.x, p.y);
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
  });
  return true;
}

}  // namespace

// The region must hold at least one column left of the object and one row above it, so an object
// on the left or top edge of the main image is refused.
bool has_room_for_seams(const kob_rect& region, const kob_rect& object) {
  return columns_of(region) >= min_region_side && rows_of(region) >= min_region_side &&
         columns_of(object) >= min_object_side && rows_of(object) >= min_object_side &&
         object.left > 0 && object.top > 0;
}

bool BoundaryCut(const kob_image& main_image, const kob_image& patch, WeightInfo forbidden,
                 const kob_rect& region, const kob_rect& object, MVCBoundaryInfo& info) {
  const seam_scene scene = {rgba_view(main_image, region.left, region.top),
                            rgba_view(patch),
                            forbidden,
                            patch.width,
                            patch.height,
                            object};
  seam_paths paths;
  if (!find_seams(scene, paths) || !info.region_mask.allocate(patch.width, patch.height)) {
    return false;
  }

  // Never empty: opposite bands do not overlap.
  const kob_rect box = enclose(paths, info.region_mask.view());
  // A view into `region_mask`, so trace_border() changes that buffer too, and the mask is valid
  // only as long as the buffer is.
  info.mask = info.region_mask.view().cropped(box);
  info.x0 = box.left;
  info.y0 = box.top;
  return trace_border(info.mask, info.points) && info.points.size() >= min_border_points &&
         measure_differences(main_image, patch, region, info);
}

}  // namespace kob::image_montage
