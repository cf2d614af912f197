/*
 * Implements the operations on luma and interleaved chroma planes in plain loops, apart from
 * bilinear scaling, which tries a vector version first. Scaling and halving write a single grey
 * plane, while copying, filling and turning treat both planes of a frame. Only pano_image_create()
 * replaces an image; the others work on planes that the caller has sized, and they check no sizes.
 */
#include "module/engines/panorama/pano_image.h"

#include "image/colour.h"
#include "image/luma.h"
#include "image/sampling.h"
#include "module/engines/panorama/pano_image_kernels.h"

namespace kob::panorama {
namespace {

constexpr int fraction_bits = resample_fraction_bits;
constexpr int one = 1 << fraction_bits;

// The luma samples of a source row lie `Step` bytes apart.
template <int Step>
void scale_luma(plane<uint8_t> dst, plane<const uint8_t> src) {
  if (dst.width == src.width && dst.height == src.height) {
    return sample_grayimage(dst, src, Step, 1);
  }
  // The vector version declines before it writes anything, for instance when a source row is under
  // 16 bytes or the shrinking is too strong for its window. The loop below computes the same sums.
  if (scale_luma_bilinear(dst, src, Step)) return;
  const int64_t step_x = resample_step(src.width - 1, dst.width);
  const int64_t step_y = resample_step(src.height - 1, dst.height);
  // A source of one column or row has no neighbour, so an offset of 0 blends the sample with
  // itself.
  const int right = src.width > 1 ? Step : 0;
  const int below = src.height > 1 ? src.stride : 0;
  for (int y = 0; y < dst.height; ++y) {
    const uint8_t* upper = src.row(static_cast<int>((y * step_y) >> fraction_bits));
    // The low bits are the fraction: a position of 2.5 is 2560, which gives row 2 and weight 512.
    const int weight_y = static_cast<int>(y * step_y) & (one - 1);
    uint8_t* to = dst.row(y);
    for (int x = 0; x < dst.width; ++x) {
      const uint8_t* corner = upper + ((x * step_x) >> fraction_bits) * Step;
      const int weight_x = static_cast<int>(x * step_x) & (one - 1);
      const auto across = [&](const uint8_t* p) {
        return p[0] * one + (p[right] - p[0]) * weight_x;
      };
      const int top = across(corner);
      // Both mixes add 10 fraction bits, so 20 are dropped at the end, rounding down. The largest
      // sum, 255 × 2^20, still fits an int.
      to[x] = (top * one + (across(corner + below) - top) * weight_y) >> (2 * fraction_bits);
    }
  }
}

// Turns a plane of cells that are `Bytes` wide. A few source rows at a time stay in the cache
// while their columns are read.
template <int Bytes>
void rotate_cells(plane<uint8_t> dst, plane<const uint8_t> src) {
  constexpr int rows_at_a_time = 32;
  for (int top = 0; top < src.height; top += rows_at_a_time) {
    const int bottom = std::min(top + rows_at_a_time, src.height);
    // Source row y becomes column height - 1 - y. With 480 rows, the first strip starts at column
    // 448 with row 31 and ends at column 479 with row 0, so walking upwards writes each
    // destination row from left to right.
    for (int x = 0; x < src.width / Bytes; ++x) {
      uint8_t* to = dst.row(x) + (src.height - bottom) * Bytes;
      for (int y = bottom - 1; y >= top; --y, to += Bytes) {
        std::memcpy(to, src.row(y) + x * Bytes, Bytes);
      }
    }
  }
}

}  // namespace

pano_image pano_image::cropped(const kob_rect& area) const {
  // Chroma has half the rows but as many bytes per row, so left and right stay as they are. A top
  // of 5 with a height of 100 takes 50 chroma rows from row 2.
  const int chroma_top = area.top / 2;
  return {luma.cropped(area),
          chroma.cropped({area.left, chroma_top, area.right, chroma_top + rect_height(area) / 2})};
}

pano_image pano_image_wrap(const kob_image& image) {
  return {luma_plane(image).cropped({0, 0, image.width & ~1, image.height & ~1}),
          chroma_plane(image)};
}

pano_status pano_image_create(owned_image& image, frame_size size, kob_image_format format,
                              int stride) {
  // The former image is given up even if the creation then fails. A stride below the width counts
  // as packed.
  image.reset();
  const kob_err result = kob_image_create(image.get(), size.width, size.height,
                                          std::max(stride, size.width), format, 0);
  if (result == kob_success) return status::ok;
  return result == kob_err_nomem ? status::no_memory : status::out_of_bound;
}

void pano_image_fill_black(const pano_image& image) {
  // Black needs neutral chroma; zeros there would show as green.
  fill_plane(image.luma, 0);
  fill_plane(image.chroma, colourless);
}

void pano_image_copy(const pano_image& src, const pano_image& dst) {
  copy_plane(src.luma, dst.luma);
  copy_plane(src.chroma, dst.chroma);
}

void pano_image_rotate90(const pano_image& dst, const pano_image& src) {
  rotate_cells<1>(dst.luma, src.luma);
  // A cell of two bytes keeps each chroma pair together and in its order.
  rotate_cells<2>(dst.chroma, src.chroma);
}

void pano_image_scale_gray(plane<uint8_t> dst, plane<const uint8_t> src) {
  scale_luma<1>(dst, src);
}

void pano_image_scale_gray_yuy2(plane<uint8_t> dst, plane<const uint8_t> src) {
  scale_luma<2>(dst, src);
}

void pano_image_half_size(plane<uint8_t> dst, plane<const uint8_t> src) {
  for (int y = 0; y < dst.height; ++y) {
    const uint8_t* upper = src.row(2 * y);
    const uint8_t* lower = src.row(2 * y + 1);
    uint8_t* to = dst.row(y);
    for (ptrdiff_t x = 0; x < dst.width; ++x) {
      // The source needs at least twice the output's width and height. Samples of 10, 11, 12 and
      // 14 add up to 47 and give 11.
      to[x] = (upper[2 * x] + upper[2 * x + 1] + lower[2 * x] + lower[2 * x + 1]) >> 2;
    }
  }
}

}  // namespace kob::panorama
