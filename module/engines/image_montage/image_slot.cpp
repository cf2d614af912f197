/*
 * Copies a caller's image and object rectangles into buffers of the slot, and widens an object
 * into the region searched around it.
 */
#include "module/engines/image_montage/image_slot.h"

namespace kob::image_montage {

kob_err montage_image_slot::load(const kob_image& image, std::span<const kob_rect> objects) {
  // Sides are inclusive: in an image 100 wide, `right` is at most 99.
  const auto lies_in_image = [&](const kob_rect& r) {
    return 0 <= r.left && r.left <= r.right && r.right < image.width &&  //
           0 <= r.top && r.top <= r.bottom && r.bottom < image.height;
  };
  const int64_t bytes = int64_t{row_stride(image)} * image.height;
  if (!is_sound(image) || image.size < bytes || !std::ranges::all_of(objects, lies_in_image)) {
    return kob_err_invalid_argument;
  }

  if (!pixels_.allocate(bytes) || !objects_.allocate(objects.size())) {
    *this = {};
    return kob_err_nomem;
  }
  std::copy_n(image.data, bytes, pixels_.data());
  std::ranges::copy(objects, objects_.data());
  // The record is copied whole first, then its data and stride are replaced by those of the slot's
  // own copy.
  image_ = image;
  image_.data = pixels_.data();
  image_.stride = row_stride(image);
  return kob_success;
}

kob_rect montage_image_slot::search_region(size_t index, int32_t margin) const {
  const auto [left, top, right, bottom] = objects_[index];
  const float ratio = static_cast<float>(margin) / 100.0f;
  // With left 50, right 150 and a margin of 20, dx is 20 and the region runs from 30 to 170 before
  // the image clips it. In 64 bits, left - dx cannot overflow.
  const int64_t dx = saturate_to_int32(static_cast<float>(right - left) * ratio);
  const int64_t dy = saturate_to_int32(static_cast<float>(bottom - top) * ratio);
  return rect_intersection(saturated_rect(left - dx, top - dy, right + dx, bottom + dy),
                           {0, 0, image_.width - 1, image_.height - 1});
}

}  // namespace kob::image_montage
