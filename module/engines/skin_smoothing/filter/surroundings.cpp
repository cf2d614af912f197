/*
 * Walks the input in memory order and jumps over the window's rows, so the right margin of one
 * row, its padding and the left margin of the next are copied in one stretch. For NV12 the luma
 * rows are passed before the chroma rows, which relies on chroma lying behind luma.
 */
#include "module/engines/skin_smoothing/filter/surroundings.h"

#include "module/engines/skin_smoothing/views.h"

namespace kob::skin_smoothing {
namespace {

// With the padding of the last row, as far as the record vouches for it.
const uint8_t* end_of_pixels(const kob_image& image) {
  const bool is_nv12 = image.format == kob_image_format_nv12;
  if (image.size > 0) {
    // An NV12 image of 5 rows counts 5 + 3 = 8 strides; a smaller recorded size ends the copy
    // earlier.
    const int64_t rows =
        int64_t{image.height} + (is_nv12 ? divide_rounding_up(image.height, 2) : 0);
    return image.data + std::min<int64_t>(rows * row_stride(image), image.size);
  }
  // With no size recorded, the copy stops right behind the last pixel.
  const bool has_chroma = is_nv12 && !chroma_plane(image).empty();
  const plane<uint8_t> last = has_chroma ? chroma_plane(image) : first_plane(image);
  return last.row(last.height - 1) + last.width;
}

}  // namespace

void copy_surroundings(const kob_image& input, const kob_rect& window, const kob_image& result) {
  const uint8_t* next = input.data;
  const auto copy_up_to = [&](const uint8_t* end) {
    std::copy(next, end, result.data + (next - input.data));
  };
  const auto skip = [&](plane<uint8_t> inside) {
    for (int y = 0; y < inside.height; ++y) {
      copy_up_to(inside.row(y));
      next = inside.row(y) + inside.width;
    }
  };
  if (input.format == kob_image_format_nv12) {
    const nv12_view<uint8_t> inside = nv12_view_of(input).cropped(window);
    skip(inside.luma);
    skip(inside.chroma);
  } else {
    skip(rgba32_view_of(input).cropped(window).bytes);
  }
  copy_up_to(end_of_pixels(input));
}

}  // namespace kob::skin_smoothing
