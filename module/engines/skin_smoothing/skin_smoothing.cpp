/*
 * Runs skin smoothing on the CPU: it checks the records and rectangles, then either copies the
 * frame or filters it. Filtering takes two steps in a fixed order, as the skin map that the
 * detector leaves in skin_detector_ is an input of the blender. A failed step ends the run with
 * its error.
 */
#include "module/engines/skin_smoothing/skin_smoothing.h"

#include <array>
#include <cmath>

#include "core/failure.h"
#include "image/layout.h"
#include "module/engines/skin_smoothing/sigmas.h"

namespace kob::skin_smoothing {
namespace {

// A caller's rectangle stops short of the last row and column. It may be inverted.
bool is_allowed(const kob_rect& roi, const kob_image& image) {
  // Near edges have only a lower bound and far edges only an upper one: in a width of 100, left
  // 500 with right −3 passes.
  return roi.top >= 0 && roi.left >= 0 && roi.bottom < image.height && roi.right < image.width;
}

}  // namespace

kob_err skin_smoothing_t::reset() {
  bilateral_filter_blender_reset(bilateral_filter_blender_);
  skin_detector_reset(skin_detector_);
  return kob_success;
}

kob_err skin_smoothing_t::run(const kob_image& input_image, int32_t num_rois, const kob_rect* rois,
                              const kob_image& result_image) {
  // A negative count would turn into a huge size for the span below.
  KOB_CHECK_ARG(num_rois >= 0);
  KOB_CHECK_ARG(is_sound_pair(input_image, result_image) &&
                !share_pixels(input_image, result_image));
  const std::span<const kob_rect> given(rois, num_rois);
  for (const kob_rect& roi : given) KOB_CHECK_ARG(is_allowed(roi, input_image));

  // Rectangles make no difference here: the whole frame is copied.
  if (parameters_.strength == 0) return copy_unchanged(input_image, result_image);
  // This one would fail is_allowed(), as its right and bottom equal the image's size.
  const kob_rect whole[] = {{0, 0, input_image.width, input_image.height}};
  return smooth(input_image, given.empty() ? whole : given, result_image);
}

kob_err skin_smoothing_t::smooth(const kob_image& input_image, std::span<const kob_rect> rois,
                                 const kob_image& result_image) {
  constexpr const char* log_function = "skin_smoothing_t::run";
  const float sigma_s = sigma_s_of(input_image.width, input_image.height);
  const float sigma_r = input_image.format == kob_image_format_nv12
                            ? yuv_sigma_r_of(parameters_.strength)
                            : rgb_sigma_r_of(parameters_.strength);
  // A frame of 1280 × 720 has sigma_s = 5 / 256 × 1280 = 25, so the radius is √50 cut down to 7.
  const auto radius = static_cast<int>(std::sqrt(2 * sigma_s));
  KOB_TRY(skin_detector_detect_skin(skin_detector_, radius, input_image),
          "skin_detector_detect_skin(this->skin_detector, (int32_t)sqrt(sigma_s*2), input_image)");
  KOB_TRY(bilateral_filter_blender_filter_and_blend(bilateral_filter_blender_, input_image,
                                                    skin_detector_get_result(skin_detector_), rois,
                                                    sigma_s, sigma_r, result_image),
          "bilateral_filter_blender_filter_and_blend(this->bilateral_filter_blender, input_image, "
          "&sd_result->skin_map, num_rois, rois, sigma_s, sigma_r, result_image)");
  return kob_success;
}

bool skin_smoothing_t::is_sound_pair(const kob_image& input_image, const kob_image& result_image) {
  const auto shape = [](const kob_image& i) {
    return std::array{i.format, i.width, i.height, i.rotation, i.size, i.stride};
  };
  // The fields must match as they stand, so copy_unchanged() can take the input's size for both.
  // The pixel pointers are not compared; run() asks share_pixels() about those.
  return &input_image != &result_image && shape(input_image) == shape(result_image) &&
         is_sound(input_image) && is_sound(result_image);
}

kob_err skin_smoothing_t::copy_unchanged(const kob_image& input_image,
                                         const kob_image& result_image) {
  if (input_image.size > 0) {
    std::memmove(result_image.data, input_image.data, input_image.size);
    return kob_success;
  }
  // kob_image_copy() takes a record that is not const; this one still points at the caller's
  // pixels.
  kob_image result = result_image;
  return kob_image_copy(&input_image, &result);
}

}  // namespace kob::skin_smoothing
