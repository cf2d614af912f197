/*
 * Fills a patch by mapping each destination pixel back into the source and blending the four
 * pixels there. The public call refuses input whose arithmetic could overflow, builds the
 * transform and passes on luma planes; the warp then runs in vector lanes if fits_lanes() agrees,
 * and pixel by pixel otherwise.
 */
#include "image/warp.h"

#include <cmath>

#include "image/layout.h"
#include "image/warp_kernels.h"

namespace kob {
namespace {

constexpr int64_t max_destination_span = 16384;  // keeps the bilinear cross term within 64 bits

bool is_too_long(wide_point span) {
  // The test of each axis comes first because spans of 32-bit points can reach 2^32, whose square
  // would overflow.
  return std::max(std::abs(span.x), std::abs(span.y)) >= max_destination_span ||
         span.x * span.x + span.y * span.y >= max_destination_span * max_destination_span;
}

bool fits_64_bits(const similarity& transform, int width, int height) {
  const wide_point middle = transform.dst_middle;
  const int64_t reach = std::abs(middle.x) + std::abs(middle.y) + width + height;
  const int64_t scale = std::abs(transform.cosine) + std::abs(transform.sine);
  // Dividing avoids overflow in scale × reach itself. A bound of 2^62 leaves room for src_middle ×
  // unit, which is at most 2^31 × 2^28 = 2^59.
  return scale <= (int64_t{1} << 62) / std::max<int64_t>(reach, 1);
}

// Divisions truncate toward zero, so the pixel before the first row or column is extrapolated.
uint8_t sample(plane<const uint8_t> src, int pixel_step, wide_point position, int64_t unit) {
  // With unit 100, position -30 gives pixel 0 and fraction -30, while -100 gives pixel -1 and so
  // 0.
  const int64_t x = position.x / unit;
  const int64_t y = position.y / unit;
  if (x < 0 || x >= src.width || y < 0 || y >= src.height) return 0;

  const int left = std::max(std::min(static_cast<int>(x), src.width - 2), 0);
  const int top = std::max(std::min(static_cast<int>(y), src.height - 2), 0);
  const uint8_t* upper = src.row(top) + static_cast<ptrdiff_t>(left) * pixel_step;
  const uint8_t* lower = upper + (src.height > 1 ? src.stride : 0);
  // A source one pixel wide has no right neighbour; offset 0 blends the pixel with itself.
  const int right = src.width > 1 ? pixel_step : 0;

  const int64_t fx = position.x % unit;
  const int64_t fy = position.y % unit;
  // Both sides lose four bits, since fx × fy can near 2^56 and a nine-bit difference would
  // overflow it. Units below 4 leave 0 here, and the cross term is dropped instead of dividing by
  // it.
  const int64_t cross_unit = (unit * unit) >> 4;
  const int64_t linear = fx * (upper[right] - upper[0]) + fy * (lower[0] - upper[0]);
  const int64_t cross = ((fx * fy) >> 4) * (upper[0] - upper[right] - lower[0] + lower[right]);
  return static_cast<uint8_t>(upper[0] + linear / unit + (cross_unit > 0 ? cross / cross_unit : 0));
}

}  // namespace

void warp_by_2points_bilinear(plane<const uint8_t> src, const similarity& transform,
                              plane<uint8_t> dst, int pixel_step) {
  if (fits_lanes(src, transform, dst, pixel_step)) {
    return warp_in_lanes(src, transform, dst, pixel_step);
  }
  for (int y = 0; y < dst.height; ++y) {
    for (int x = 0; x < dst.width; ++x) {
      dst.at(x, y) = sample(src, pixel_step, transform.position_of(x, y), transform.unit);
    }
  }
}

}  // namespace kob

using namespace kob;

kob_err kob_image_warp_by_2points(const kob_image* src, kob_point src_point1, kob_point src_point2,
                                  kob_image* dst, kob_point dst_point1, kob_point dst_point2) {
  if (!src || !dst) return kob_err_invalid_argument;
  // Equal points would make the transform's unit 0, and sample() divides by it.
  if (dst_point1 == dst_point2) return kob_err_invalid_status;
  if (!is_semi_planar(src->format) && src->format != kob_image_format_gray &&
      src->format != kob_image_format_yuy2) {
    return kob_err_not_supported;
  }
  if (!is_sound_or_empty(*src, touching::first_plane) ||
      !is_sound_or_empty(*dst, touching::first_plane)) {
    return kob_err_invalid_argument;
  }

  const point_pair to = {dst_point1, dst_point2};
  // This has to precede the transform, whose constructor squares the span.
  if (is_too_long(span_of(to))) return kob_err_out_of_bound;
  const similarity transform({src_point1, src_point2}, to);
  if (!fits_64_bits(transform, dst->width, dst->height)) return kob_err_out_of_bound;
  warp_by_2points_bilinear(luma_plane(*src), transform, luma_plane(*dst),
                           bytes_per_pixel(src->format));
  return kob_success;
}
