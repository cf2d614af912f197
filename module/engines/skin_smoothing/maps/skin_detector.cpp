/*
 * Builds a skin map the size of the image by looking up each colour in the skin table and blurring
 * the values with the box filter, in place. An nv12 image is handled at full size, while an rgba32
 * image is averaged down to half size, blurred there and scaled up again. The map lives in the
 * detector, so its memory is reused between calls and the result is read from there afterwards.
 */
#include "module/engines/skin_smoothing/maps/skin_detector.h"

#include "core/failure.h"
#include "module/engines/skin_smoothing/maps/box_filter.h"
#include "module/engines/skin_smoothing/maps/skin_lookup.h"
#include "module/engines/skin_smoothing/resamplers.h"

namespace kob::skin_smoothing {
namespace {

// With the pairs of an odd last column too, where the rows' padding has room for them.
plane<const uint8_t> widest_chroma_plane(const kob_image& image) {
  // A width of 5 with a stride of 6 gives 6 bytes of chroma. With a stride of 5 it gives 4, and
  // the last column must borrow its neighbour's pair.
  const bool has_room = row_stride(image) > image.width;
  return held_chroma_plane(image, has_room ? round_up(image.width, 2) : image.width / 2 * 2);
}

kob_err detect_skin_nv12(const kob_image& input_image, int radius, plane<uint8_t> skin_map) {
  look_up_skin({luma_plane(input_image), widest_chroma_plane(input_image)}, skin_map);
  return average_filter_sse(skin_map, radius, skin_map);
}

kob_err detect_skin_rgba32_sse(const kob_image& input_image, int radius, plane<uint8_t> skin_map) {
  // The filter would refuse such a radius too, but only after the half map had been allocated and
  // filled.
  KOB_CHECK_ARG(radius > 0);
  const int sample_width = input_image.width / 2;
  const int sample_height = input_image.height / 2;
  owned_image half_image;
  KOB_TRY(kob_image_create(half_image.get(), sample_width, sample_height, sample_width,
                           kob_image_format_gray, 0),
          "kob_image_create(&half_map, sample_width, sample_height, sample_width, "
          "kob_image_format_gray, 0)");
  const plane<uint8_t> half_map = luma_plane(*half_image);
  look_up_skin_means(rgba32_view_of(input_image), half_map);
  // At half size a radius of 3 covers 7 × 7 map pixels, or 14 × 14 pixels of the image.
  KOB_TRY(average_filter_sse(half_map, radius, half_map),
          "average_filter_sse(&half_map, radius, &half_map)");
  upsize_image_by_2_sse(half_map, skin_map);
  return kob_success;
}

}  // namespace

kob_err skin_detector_detect_skin(skin_detector_t& self, int radius, const kob_image& input_image) {
  KOB_TRY(kob_image_recreate(self.skin_map.get(), input_image.width, input_image.height,
                             input_image.width, kob_image_format_gray),
          "kob_image_recreate(&self->result.skin_map, input_image->width, input_image->height, "
          "input_image->width, kob_image_format_gray)");
  // Taken only after the map has been recreated, since that may replace its pixels.
  const plane<uint8_t> skin_map = luma_plane(*self.skin_map);
  if (input_image.format == kob_image_format_rgba32) {
    return detect_skin_rgba32_sse(input_image, radius, skin_map);
  }
  KOB_CHECK(input_image.format == kob_image_format_nv12, kob_err_not_supported);
  KOB_TRY(detect_skin_nv12(input_image, radius, skin_map),
          "detect_skin_nv12(input_image, radius, &self->result.skin_map)");
  return kob_success;
}

// A view into the detector's own map: the next detection overwrites it and a reset releases it.
plane<const uint8_t> skin_detector_get_result(const skin_detector_t& self) {
  return luma_plane(*self.skin_map);
}

}  // namespace kob::skin_smoothing
