#include "module/engines/image_montage/forbidden_map.h"

namespace kob::image_montage {
namespace {

// An offset of 0 is the only one in a region of a single pixel, whose span is 0 as well.
int scale_offset(int64_t offset, int from_span, int to_span) {
  return offset == 0 ? 0 : static_cast<int>(offset * to_span / from_span);
}

}  // namespace

void forbid_other_objects(const montage_image_slot& slot, size_t chosen, const kob_rect& region,
                          plane<uint8_t> map) {
  const auto column = [&](int x) { return scale_offset(x, rect_width(region), map.width - 1); };
  const auto row = [&](int y) { return scale_offset(y, rect_height(region), map.height - 1); };
  for (size_t i = 0; i < slot.objects().size(); ++i) {
    const kob_rect& object = slot.objects()[i];
    if (i == chosen || !kob_rect_is_intersecting(&region, &object)) continue;
    const auto [left, top, right, bottom] = relative_to(region, rect_intersection(region, object));
    fill_plane(map.cropped(exclusive({column(left), row(top), column(right), row(bottom)})), 1);
  }
}

}  // namespace kob::image_montage
