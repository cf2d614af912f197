// The montage engine: two image slots, and the run that cuts and blends between them.
#pragma once

#include "module/engines/image_montage/blending.h"
#include "module/engines/image_montage/image_slot.h"

namespace kob::image_montage {

class image_montage_t {
 public:
  static constexpr int32_t default_margin = 20;

  montage_image_slot main_im;
  montage_image_slot sub_im;
  int32_t margin = default_margin;  // percent

  void reset();

  // Works out a montage. All that can fail happens here, before any pixel is written.
  kob_err run(size_t idx_on_main, size_t idx_on_sub);

  // Writes the montage of the run that just succeeded into an image shaped like the main one.
  void compose(const kob_image& output) const;

 private:
  kob_err map_other_objects(size_t idx_on_main, size_t idx_on_sub, const kob_rect& sub_region,
                            plane_buffer<uint8_t>& map) const;
  kob_err resize_cropped_image(const kob_rect& sub_region);

  // What a run leaves for compose(). The next run reuses the memory.
  struct draft {
    kob_rect region{};  // the search region in the main image
    kob_image patch{};  // the sub image's search region at that size
    buffer<uint8_t> patch_pixels;
    MVCBoundaryInfo boundary;
    MVCContext blend;
  } draft_;
};

}  // namespace kob::image_montage
