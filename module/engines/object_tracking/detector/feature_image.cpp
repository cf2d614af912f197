/*
 * Keeps a frame as separate luma, chroma and texture code planes and turns windows of it into
 * histograms. Both forms of assign() size the planes first and then fill them; from a frame the
 * codes are computed, from another image they are copied. A window's feature vector is gathered as
 * integer counts, colour cell by cell and texture for all cells in one pass, and scaled to floats
 * at the end. Both colour paths go through count_colours(), which hides the difference between the
 * two frame formats.
 */
#include "module/engines/object_tracking/detector/feature_image.h"

namespace kob::object_tracking {
namespace {

// 48 colour bins and 64 texture bins make 112 for a cell, which is the stride between cells in the
// feature vector.
constexpr size_t bins_per_cell = CHISTO_SIZE + TEXTUREHISTO_SIZE;

// The packed bytes run Y, U, Y, V, so even ones are luma and odd ones are chroma. The chroma row
// comes out as U, V pairs as wide as the luma row, the same layout as nv12 has.
void split_yuy2(const frame& img, plane<uint8_t> luma, plane<uint8_t> chroma) {
  for (int y = 0; y < luma.height; ++y) {
    const uint8_t* from = img.row(y);
    uint8_t* to_luma = luma.row(y);
    uint8_t* to_chroma = chroma.row(y);
    for (ptrdiff_t x = 0; x < luma.width; ++x) {
      to_luma[x] = from[2 * x];
      to_chroma[x] = from[2 * x + 1];
    }
  }
}

}  // namespace

bool feature_image::allocate(frame_format format, int width, int height) {
  format_ = format;
  return luma_.allocate(width, height) && ecslbp_.allocate(width, height) &&
         chroma_.allocate(width, format == frame_format::nv12 ? height / 2 : height);
}

bool feature_image::assign(const frame& img) {
  if (!allocate(img.format, img.width, img.height)) return false;
  if (img.is_nv12()) {
    copy_plane({img.pixels, img.width, img.height, img.stride}, luma_.view());
    copy_plane({img.chroma, img.width, img.height / 2, img.stride}, chroma_.view());
  } else {
    split_yuy2(img, luma_.view(), chroma_.view());
  }
  // The codes are derived from the copied luma, so this has to follow the copy.
  image2ecslbp(luma_.view(), ecslbp_.view());
  return true;
}

bool feature_image::assign(const feature_image& other) {
  if (!allocate(other.format_, other.width(), other.height())) return false;
  copy_plane(other.luma_.view(), luma_.view());
  copy_plane(other.chroma_.view(), chroma_.view());
  copy_plane(other.ecslbp_.view(), ecslbp_.view());
  return true;
}

colour_counts feature_image::get_color_histogram(const otrecti& window) const {
  colour_counts counts{};
  count_colours(make_valid_rect(window, width(), height()), counts.data());
  return counts;
}

void feature_image::calc_sod_feature(const otrecti& window, svm_vector_t& feature) const {
  // The division drops a remainder: a window 50 wide has cells of 16, and its last 2 columns are
  // not part of a cell.
  const int cw = window.width / NXGRID;
  const int ch = window.height / NXGRID;
  // Without this, a window under 3 pixels in either direction would lead to a division by zero
  // below.
  if (cw <= 0 || ch <= 0) return feature.fill(0);

  std::array<int32_t, FEATUREVECTOR_SIZE> counts{};
  for (int k = 0; k < NXGRID * NXGRID; ++k) {
    // Cell 5, for instance, lies in column 5 % 3 = 2 and row 5 / 3 = 1.
    const otrecti cell = {window.x + k % NXGRID * cw, window.y + k / NXGRID * ch, cw, ch};
    count_colours(cell, &counts[k * bins_per_cell]);
  }
  get_ecslbp_histogram({window.x, window.y, cw, ch}, &counts[CHISTO_SIZE]);
  // A texture bin that holds all the pixels of its cell becomes 0.5, whatever the size of the
  // window. This keeps windows of different sizes comparable.
  const auto divisor = static_cast<float>(2 * cw * ch);
  std::ranges::transform(counts, feature.begin(),
                         [&](int32_t count) { return static_cast<float>(count) / divisor; });
}

// Nv12 counts whole 2 × 2 blocks from the area's corner; yuy2 counts whole pairs of the frame.
void feature_image::count_colours(const otrecti& area, int32_t* counts) const {
  const bool is_nv12 = format_ == frame_format::nv12;
  const int block_height = is_nv12 ? 2 : 1;
  // The width has to be even in both formats, as count_levels() reads pairs. Nv12 drops an odd
  // last column, while yuy2 takes in one more.
  const int width = is_nv12 ? area.width & ~1 : round_up(area.width, 2);
  // Chroma has to start on a U, or U and V would change places. For x = 5 it starts at byte 4;
  // nv12 luma still starts at 5, yuy2 luma at 4 too.
  const int pair_x = area.x & ~1;
  const int luma_x = is_nv12 ? area.x : pair_x;
  const int top = area.y / block_height;
  count_levels(
      luma_.view().cropped({luma_x, area.y, luma_x + width, area.bottom()}),
      chroma_.view().cropped({pair_x, top, pair_x + width, top + area.height / block_height}),
      block_height, counts);
}

// Neighbours often share a code, and would each wait for its counter. So the cells take turns.
void feature_image::get_ecslbp_histogram(const otrecti& first_cell, int32_t* counts) const {
  const auto [left, top, cw, ch] = first_cell;
  const plane<const uint8_t> codes = ecslbp_.view();
  for (int y = top; y < top + ch; ++y) {
    for (int x = left; x < left + cw; ++x) {
      for (int k = 0; k < NXGRID * NXGRID; ++k) {
        // `counts` already points past the first cell's colour bins, so cell k's codes start at k
        // * 112. The last one, 8 * 112 + 63 + 48 = 1007, is the final slot of the vector.
        ++counts[k * bins_per_cell + codes.row(y + k / NXGRID * ch)[x + k % NXGRID * cw]];
      }
    }
  }
}

}  // namespace kob::object_tracking
