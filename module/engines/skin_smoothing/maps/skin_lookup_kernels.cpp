/*
 * Looks up skin values for one row of nv12 or packed RGB pixels. Each vector of pixels is split
 * into even and odd ones, held as 16-bit words with the component in the high byte, from which the
 * table indices are computed side by side. The table itself is read one pixel at a time, and a
 * scalar loop finishes the row.
 */
#include "module/engines/skin_smoothing/maps/skin_lookup_kernels.h"

#include "image/colour.h"
#include "module/engines/skin_smoothing/maps/skin_color_lut.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "module/engines/skin_smoothing/maps/skin_lookup_kernels.cpp"
#include <hwy/foreach_target.h>

#include "module/engines/skin_smoothing/vectors-inl.h"

HWY_BEFORE_NAMESPACE();
namespace kob::skin_smoothing::HWY_NAMESPACE {
namespace {

// lut_index() of the high bytes of `y`, `u` and `v`.
HWY_INLINE words lut_indices(words y, words u, words v) {
  // Each shift moves the top five bits of the high byte to their place in the index, and the masks
  // remove what the low byte leaves behind. A Y of 128 is 0x8000 as a word and becomes 0x4000, the
  // same as 16 << 10. V lands at the bottom and needs no mask, provided the shift brings in zeros.
  constexpr int axis = (1 << lut_axis_bits) - 1;
  constexpr int dropped = 8 + lut_dropped_bits;
  return (shifted_down<dropped - 2 * lut_axis_bits>(y) & all(axis << 2 * lut_axis_bits)) |
         (shifted_down<dropped - lut_axis_bits>(u) & all(axis << lut_axis_bits)) |
         shifted_down<dropped>(v);
}

// The sums of image/colour.h, which wrap like unsigned ones, leave Y, U and V in the high bytes.
HWY_INLINE words lut_indices_of_rgb(words r, words g, words b) {
  // For a grey, the weights of U (112 − 38 − 74) and of V (112 − 94 − 18) cancel, which leaves 128
  // in the high byte of both.
  return lut_indices(r * all(66) + g * all(128) + b * all(25) + all(256 * 16 + 128),
                     b * all(112) - r * all(38) - g * all(74) + all(256 * 128 + 128),
                     r * all(112) - g * all(94) - b * all(18) + all(256 * 128 + 128));
}

// Reads the table for a vector of pixels, given the indices of the even and of the odd ones.
HWY_INLINE void read_table(words even, words odd, uint8_t* HWY_RESTRICT skin) {
  // hn::Store needs aligned memory. The indices have 15 bits, so they stay non-negative as
  // int16_t.
  HWY_ALIGN int16_t indices[2][word_lanes];
  hn::Store(even, d16, indices[0]);
  hn::Store(odd, d16, indices[1]);
  const uint8_t* table = skin_color_lut().data();
  for (ptrdiff_t i = 0; i < word_lanes; ++i) {
    skin[2 * i] = table[indices[0][i]];
    skin[2 * i + 1] = table[indices[1][i]];
  }
}

template <int Channels>
void look_up_pixels(const uint8_t* pixels, int width, uint8_t* skin) {
  ptrdiff_t x = 0;
  for (; x + byte_lanes <= width; x += byte_lanes) {
    prefetch<Channels>(pixels + Channels * x, heading::down);
    const colours c = load_colours<Channels>(pixels + Channels * x);
    read_table(lut_indices_of_rgb(low_bytes(c.r), low_bytes(c.g), low_bytes(c.b)),
               lut_indices_of_rgb(high_bytes(c.r), high_bytes(c.g), high_bytes(c.b)), skin + x);
  }
  for (; x < width; ++x) {
    const rgb c = rgb_at(pixels + Channels * x, 0);
    skin[x] = skin_value(luma_of(c), u_of(c), v_of(c));
  }
}

}  // namespace

// The row must start at an even column, and for an odd width the last pixel reads one chroma byte
// beyond `width`. The callers in skin_lookup.cpp pass even widths.
void look_up_nv12_row(const uint8_t* luma, const uint8_t* chroma, int width, uint8_t* skin) {
  ptrdiff_t x = 0;
  for (; x + byte_lanes <= width; x += byte_lanes) {
    prefetch(luma + x, heading::down);
    prefetch(chroma + x, heading::down);
    prefetch(skin + x, heading::down);
    // In each word the even pixel is the low byte and the odd pixel the high one. Shifting left by
    // 8 brings the even pixel up, and in the same way U out of a U, V pair. Both pixels of a word
    // share that pair.
    const words y = hn::BitCast(d16, hn::LoadU(d8, luma + x));
    const words v = hn::BitCast(d16, hn::LoadU(d8, chroma + x));
    const words u = hn::ShiftLeft<8>(v);
    read_table(lut_indices(hn::ShiftLeft<8>(y), u, v), lut_indices(y, u, v), skin + x);
  }
  // Pixels 6 and 7 both use chroma bytes 6 and 7.
  for (; x < width; ++x) skin[x] = skin_value(luma[x], chroma[x & ~1], chroma[x | 1]);
}

// Any count other than 3 is read as four bytes a pixel.
void look_up_colour_row(int channels, const uint8_t* pixels, int width, uint8_t* skin) {
  (channels == 3 ? look_up_pixels<3> : look_up_pixels<4>)(pixels, width, skin);
}

}  // namespace kob::skin_smoothing::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace kob::skin_smoothing {

// Gathers the builds for all targets into a table, from which the functions below pick one that
// suits the processor.
HWY_EXPORT(look_up_nv12_row);
HWY_EXPORT(look_up_colour_row);

void look_up_nv12_row(const uint8_t* luma, const uint8_t* chroma, int width, uint8_t* skin) {
  HWY_DYNAMIC_DISPATCH(look_up_nv12_row)(luma, chroma, width, skin);
}

void look_up_colour_row(int channels, const uint8_t* pixels, int width, uint8_t* skin) {
  HWY_DYNAMIC_DISPATCH(look_up_colour_row)(channels, pixels, width, skin);
}

}  // namespace kob::skin_smoothing
#endif
