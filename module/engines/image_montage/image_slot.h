#pragma once

#include <span>

#include "module/engines/image_montage/rgba_view.h"

namespace kob::image_montage {

// The engine's own copy of an rgba32 image and of its objects.
class montage_image_slot {
 public:
  // A refusal keeps the earlier image; running out of memory empties the slot.
  kob_err load(const kob_image& image, std::span<const kob_rect> objects);

  bool is_loaded() const { return !objects_.empty(); }

  // The caller's record with its stride spelled out. Its data is stride × height bytes, even where
  // `size` says more.
  const kob_image& image() const { return image_; }
  std::span<const kob_rect> objects() const { return objects_; }

  // An object with `margin` percent of its extent on each side, as far as the image goes. A
  // negative margin can invert it.
  kob_rect search_region(size_t index, int32_t margin) const;

 private:
  kob_image image_{};
  buffer<uint8_t> pixels_;
  buffer<kob_rect> objects_;
};

}  // namespace kob::image_montage
