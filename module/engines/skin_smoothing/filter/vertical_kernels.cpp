/*
 * Steps rows of samples towards their neighbours and packs finished rows into bytes, a vector at a
 * time with a scalar loop for the rest of the row. The part between the Highway namespace macros
 * is compiled again for each target, and the two functions at the end pick the build that suits
 * the processor. Switches turn the channel count into a template argument, so the inner loops have
 * a fixed length.
 */
#include "module/engines/skin_smoothing/filter/vertical_kernels.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "module/engines/skin_smoothing/filter/vertical_kernels.cpp"
#include <hwy/foreach_target.h>

#include "module/engines/skin_smoothing/vectors-inl.h"

HWY_BEFORE_NAMESPACE();
namespace kob::skin_smoothing::HWY_NAMESPACE {
namespace {

template <int Channels>
void step_samples(sample_row own, sample_row neighbour, const uint8_t* weights, sample_row out) {
  ptrdiff_t x = 0;
  // Whole vectors only, so nothing is read or written past the width: with 8 lanes and 21 samples,
  // two rounds cover 16 and the scalar loop does the last 5.
  for (; x + word_lanes <= own.width; x += word_lanes) {
    prefetch(weights + x, heading::up);  // on the way down, all is in the cache already
    const words factor = step_factor(load_widened(weights + x));
    for (int c = 0; c < Channels; ++c) {
      prefetch(own.channel(c) + x, heading::up);
      // Both rows are loaded before the store to the same place, which is what lets `out` be
      // either of them.
      const words stepped = recursive_step(hn::LoadU(d16, own.channel(c) + x),
                                           hn::LoadU(d16, neighbour.channel(c) + x), factor);
      hn::StoreU(stepped, d16, out.channel(c) + x);
    }
  }
  for (; x < own.width; ++x) {
    for (int c = 0; c < Channels; ++c) {
      out.channel(c)[x] =
          skin_smoothing::recursive_step(own.channel(c)[x], neighbour.channel(c)[x], weights[x]);
    }
  }
}

// byte_of_sample(), still in 16 bits.
HWY_INLINE words load_rounded(const int16_t* samples) {
  // The product is rounded: (s * 512 + 16384) >> 15 equals (s + 32) >> 6. A sample of 96 gives 2,
  // and 16320 gives 255.
  return hn::MulFixedPoint15(hn::LoadU(d16, samples), all(1 << (15 - sample_bits)));
}

// A vector of pixels' worth of words.
template <int PixelBytes>
HWY_INLINE void pack_block(const sample_row& samples, ptrdiff_t x, uint8_t* pixels) {
  const auto channel = [&](int c) HWY_ATTR { return load_rounded(samples.channel(c) + x); };
  const auto narrowed = [&](int c) HWY_ATTR { return hn::DemoteTo(d8_half, channel(c)); };
  if constexpr (PixelBytes == 1) {
    hn::StoreU(narrowed(0), d8_half, pixels);
  } else if constexpr (PixelBytes == 2) {
    hn::StoreU(join_bytes(channel(0), channel(1)), d8, pixels);
  } else if constexpr (PixelBytes == 3) {
    hn::StoreInterleaved3(narrowed(0), narrowed(1), narrowed(2), d8_half, pixels);
  } else {
    // Channels 0 and 1 form one word of each pixel and channel 2 the other. A rounded sample is at
    // most 255, so the high byte of that second word is the zero fourth byte. The detour through
    // `pairs` spares `pixels` any 16-bit alignment.
    HWY_ALIGN int16_t pairs[2 * word_lanes];
    hn::StoreInterleaved2(hn::BitCast(d16, join_bytes(channel(0), channel(1))), channel(2), d16,
                          pairs);
    std::memcpy(pixels, pairs, sizeof pairs);
  }
}

template <int PixelBytes>
void pack_pixels(sample_row samples, uint8_t* pixels) {
  ptrdiff_t x = 0;
  for (; x + word_lanes <= samples.width; x += word_lanes) {
    pack_block<PixelBytes>(samples, x, pixels + PixelBytes * x);
  }
  for (; x < samples.width; ++x) {
    for (int c = 0; c < PixelBytes; ++c) {
      pixels[PixelBytes * x + c] = c < colour_channels ? byte_of_sample(samples.channel(c)[x]) : 0;
    }
  }
}

}  // namespace

void step_row(const sample_row& own, const sample_row& neighbour, const uint8_t* weights,
              const sample_row& out) {
  switch (own.channels) {
    case 1: return step_samples<1>(own, neighbour, weights, out);
    case 2: return step_samples<2>(own, neighbour, weights, out);
    default: return step_samples<3>(own, neighbour, weights, out);
  }
}

// `channels` counts the bytes of a pixel, not those of `samples`: for 4, three channels are read.
void pack_row(const sample_row& samples, int channels, uint8_t* pixels) {
  switch (channels) {
    case 1: return pack_pixels<1>(samples, pixels);
    case 2: return pack_pixels<2>(samples, pixels);
    case 3: return pack_pixels<3>(samples, pixels);
    default: return pack_pixels<4>(samples, pixels);
  }
}

}  // namespace kob::skin_smoothing::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace kob::skin_smoothing {

HWY_EXPORT(step_row);
HWY_EXPORT(pack_row);

void step_row(const sample_row& own, const sample_row& neighbour, const uint8_t* weights,
              const sample_row& out) {
  HWY_DYNAMIC_DISPATCH(step_row)(own, neighbour, weights, out);
}

void pack_row(const sample_row& samples, int channels, uint8_t* pixels) {
  HWY_DYNAMIC_DISPATCH(pack_row)(samples, channels, pixels);
}

}  // namespace kob::skin_smoothing
#endif
