/*
 * Blends rows in vectors, with code that Highway compiles once for each target and blend_row()
 * chooses among at run time. The channel count selects an instance of blend_pixels(), which takes
 * whole vectors of skin values first and finishes the row pixel by pixel. Both write over
 * `smoothed`, and a skin value of 0 brings back the input.
 */
#include "module/engines/skin_smoothing/blend.h"

#undef HWY_TARGET_INCLUDE
// Highway includes this path again for each target, so it has to name this very file.
#define HWY_TARGET_INCLUDE "module/engines/skin_smoothing/blend_kernels.cpp"
#include <hwy/foreach_target.h>

#include "module/engines/skin_smoothing/vectors-inl.h"

HWY_BEFORE_NAMESPACE();
namespace kob::skin_smoothing::HWY_NAMESPACE {
namespace {

HWY_INLINE words blend_words(words input, words smoothed, words skin) {
  // The difference may be negative; low_bytes() drops what that leaves in the upper half of each
  // word.
  return low_bytes(input + hn::ShiftRight<weight_bits>((smoothed - input) * skin));
}

// A vector of bytes, with the skin values of the even and of the odd ones.
HWY_INLINE void blend_bytes(const uint8_t* input, words even_skin, words odd_skin,
                            uint8_t* smoothed) {
  const bytes x = hn::LoadU(d8, input);
  const bytes s = hn::LoadU(d8, smoothed);
  hn::StoreU(join_bytes(blend_words(low_bytes(x), low_bytes(s), even_skin),
                        blend_words(high_bytes(x), high_bytes(s), odd_skin)),
             d8, smoothed);
}

// The pixels under one vector of skin values.
template <int Channels>
HWY_INLINE void blend_block(const uint8_t* input, bytes skin, uint8_t* smoothed) {
  if constexpr (Channels == 1) {
    blend_bytes(input, low_bytes(skin), high_bytes(skin), smoothed);
  } else if constexpr (Channels == 2) {
    // Both bytes of a pair take the even skin value: bytes 6 and 7, the fourth U and V, are
    // weighted by skin[6].
    blend_bytes(input, low_bytes(skin), low_bytes(skin), smoothed);
  } else {
    HWY_ALIGN uint8_t skin_of_bytes[Channels * byte_lanes];
    // Repeats each skin value for the colours of its pixel. With four channels the zero vector
    // falls on alpha, which thus stays the input's.
    store_colours<Channels>({skin, skin, skin, hn::Zero(d8)}, skin_of_bytes);
    for (ptrdiff_t i = 0; i < Channels * byte_lanes; i += byte_lanes) {
      const bytes spread = hn::Load(d8, skin_of_bytes + i);
      blend_bytes(input + i, low_bytes(spread), high_bytes(spread), smoothed + i);
    }
  }
}

template <int Channels>
void blend_pixels(const uint8_t* input, const uint8_t* skin, uint8_t* smoothed, ptrdiff_t width) {
  constexpr int skin_step = Channels == 2 ? 2 : 1;
  // Counted in pixels: with 16 byte lanes, a block of chroma is 8 pairs under 16 skin values.
  constexpr ptrdiff_t block = byte_lanes / skin_step;
  // The map may end halfway through the last pair.
  const ptrdiff_t whole = width - (skin_step - 1);
  ptrdiff_t x = 0;
  for (; x + block <= whole; x += block) {
    // The filter finishes its rows from the bottom up.
    prefetch<Channels / skin_step>(input + Channels * x, heading::up);
    prefetch<Channels / skin_step>(smoothed + Channels * x, heading::up);
    prefetch(skin + skin_step * x, heading::up);
    blend_block<Channels>(input + Channels * x, hn::LoadU(d8, skin + skin_step * x),
                          smoothed + Channels * x);
  }
  // The last chroma pair always comes here, since a vector load could read past the map; this loop
  // reads only the pair's first skin value. A row of 8 pairs with blocks of 8 is done entirely
  // here.
  for (; x < width; ++x) {
    for (int c = 0; c < Channels; ++c) {
      const ptrdiff_t i = Channels * x + c;
      smoothed[i] = blend(input[i], smoothed[i], c < 3 ? skin[skin_step * x] : 0);
    }
  }
}

}  // namespace

void blend_row(int channels, const uint8_t* input, const uint8_t* skin, uint8_t* smoothed,
               int width) {
  switch (channels) {
    case 1: return blend_pixels<1>(input, skin, smoothed, width);
    case 2: return blend_pixels<2>(input, skin, smoothed, width);
    case 3: return blend_pixels<3>(input, skin, smoothed, width);
    default: return blend_pixels<4>(input, skin, smoothed, width);
  }
}

}  // namespace kob::skin_smoothing::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace kob::skin_smoothing {

// Compiled in one pass only, as the dispatching function may be defined just once.
HWY_EXPORT(blend_row);

void blend_row(int channels, const uint8_t* input, const uint8_t* skin, uint8_t* smoothed,
               int width) {
  HWY_DYNAMIC_DISPATCH(blend_row)(channels, input, skin, smoothed, width);
}

}  // namespace kob::skin_smoothing
#endif
