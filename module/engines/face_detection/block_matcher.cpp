/*
 * Follows a block from image to image by its gray pattern. update_block_template() stores the
 * pattern at a fixed size along with its scales and a threshold; match() then resamples a search
 * region at those same scales, lets diamond_search() find the best corner and converts it back to
 * image coordinates.
 */
#include "module/engines/face_detection/block_matcher.h"

#include "core/failure.h"
#include "image/resample.h"
#include "module/engines/face_detection/diamond_search.h"

namespace kob::face_detection {
namespace {

int32_t scaled(int32_t length, float scale) {
  return saturate_to_int32(static_cast<float>(length) * scale + 0.5f);
}

// The 64-bit result lets match() add offsets without overflow before saturated_rect() narrows
// them.
int64_t unscaled(int32_t length, float scale) {
  return saturate_to_int32(static_cast<float>(length) / scale + 0.5f);
}

// A template of more contrast may differ by more.
int32_t threshold_of(plane<const uint8_t> block) {
  constexpr int64_t usual_difference = 160'000;
  constexpr int64_t usual_variance = 1296;  // of 36 gray levels
  // A variance of 324 gives 324 × 160000 / 1296 = 40000. A variance of 0 gives threshold 0, so
  // that even a difference of 0 counts as lost.
  return static_cast<int32_t>(masked_variance(block) * usual_difference / usual_variance);
}

}  // namespace

void block_matcher::update_block_template(plane<const uint8_t> gray_image,
                                          const kob_rect& block_region) {
  crop_resize_grayimage_nn(gray_image, block_region, block());
  scale_x_ = BLOCK_SIZE / static_cast<float>(rect_width(block_region));
  scale_y_ = BLOCK_SIZE / static_cast<float>(rect_height(block_region));
  // Measured on the resampled block, so the crop has to come first.
  threshold_ = threshold_of(block());
  has_template_ = true;
  lost_ = false;
}

void block_matcher::match(plane<const uint8_t> gray_image, const kob_rect& roi,
                          kob_rect& out_rect) {
  if (!has_template_) {
    KOB_LOG_FAILURE(kob_err_invalid_status, "");
    return;
  }
  sample_match_image(gray_image, roi);
  const block_match best = diamond_search(block(), match_image_.view());
  // A lost block leaves `out_rect` as the caller passed it.
  if (best.difference >= threshold_) {
    lost_ = true;
    return;
  }
  // At scale 0.5, a corner at x = 30 in the match image lies 60 pixels right of `roi.left`. The
  // size comes from the template's scales alone, so the result keeps the size of the template's
  // region.
  const int64_t left = roi.left + unscaled(best.corner.x, scale_x_);
  const int64_t top = roi.top + unscaled(best.corner.y, scale_y_);
  out_rect = saturated_rect(left, top, left + unscaled(BLOCK_SIZE, scale_x_),
                            top + unscaled(BLOCK_SIZE, scale_y_));
}

void block_matcher::sample_match_image(plane<const uint8_t> gray_image,
                                       const kob_rect& search_region) {
  // Using the template's scales makes one pixel here cover the same image area as one of the
  // template.
  if (!match_image_.allocate(scaled(rect_width(search_region), scale_x_),
                             scaled(rect_height(search_region), scale_y_))) {
    constexpr const char* log_function = "image_<unsigned char>::create";
    KOB_LOG_FAILURE(kob_err_nomem,
                    "from this->data = allocated_data_ = "
                    "(T*)kob_malloc_aligned(this->stride*this->height*sizeof(T), 0x1000)");
  }
  const kob_err result = crop_resize_grayimage_nn(gray_image, search_region, match_image_.view());
  if (result != kob_success) {
    KOB_LOG_FAILURE(result,
                    "from crop_resize_grayimage_nn( gray_image.data, gray_image.width, "
                    "gray_image.height, gray_image.stride, (const kob_rect*)&search_region, "
                    "match_image_.data, match_image_.width, match_image_.height, "
                    "match_image_.stride)");
  }
}

}  // namespace kob::face_detection
