/*
 * Flips an image left to right in its own buffer by swapping groups of bytes from both ends of
 * each row. A group is a whole rgba pixel or chroma pair, so the channels keep their order.
 */
#include <algorithm>

#include "image/layout.h"

using namespace kob;

namespace {

// Reverses the order of each row's groups of `Bytes` bytes.
template <int Bytes>
void mirror_rows(plane<uint8_t> bytes) {
  for (int y = 0; y < bytes.height; ++y) {
    uint8_t* row = bytes.row(y);
    // Six bytes in pairs: 0–1 swap with 4–5, then left = right = 2 ends the loop and the middle
    // pair stays.
    for (int left = 0, right = bytes.width - Bytes; left < right; left += Bytes, right -= Bytes) {
      std::swap_ranges(row + left, row + left + Bytes, row + right);
    }
  }
}

}  // namespace

kob_err kob_image_hflip(kob_image* image) {
  if (!image || !is_sound_or_empty(*image)) return kob_err_invalid_argument;
  if (image->format == kob_image_format_rgba32) {
    mirror_rows<4>(first_plane(*image));
  } else if (image->format == kob_image_format_gray) {
    mirror_rows<1>(first_plane(*image));
  } else if (is_semi_planar(image->format)) {
    mirror_rows<1>(first_plane(*image));
    mirror_rows<2>(chroma_plane(*image));
  } else {
    return kob_err_not_supported;
  }
  return kob_success;
}
