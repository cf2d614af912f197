/*
 * Converts rows between rgba32 and the YUV formats with Highway vectors, compiled once for each
 * enabled target and chosen at run time for the CPU. A switch on the row's format picks a
 * template, which moves whole vectors of pixels through yuv_block and leaves the rest of the row
 * to the scalar functions of image/colour.h. Where the vectors stop depends on the target, so both
 * ways must give the same bytes for the same pixel; a change to a coefficient or to rounding has
 * to be made in both.
 */
#include "image/conversion_kernels.h"

#include "image/colour.h"

#undef HWY_TARGET_INCLUDE
// foreach_target.h includes this path again for each further target, so it must name this very
// file.
#define HWY_TARGET_INCLUDE "image/conversion_kernels.cpp"
#include <hwy/foreach_target.h>
#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace kob::HWY_NAMESPACE {
namespace {

namespace hn = hwy::HWY_NAMESPACE;

constexpr hn::ScalableTag<uint8_t> d8;
constexpr hn::ScalableTag<int16_t> d16;
constexpr hn::ScalableTag<uint16_t> du16;
constexpr hn::Half<hn::ScalableTag<uint8_t>> d8_half;
using bytes = hn::Vec<decltype(d8)>;
using words = hn::Vec<decltype(d16)>;

// In yuy2 a chroma byte follows each Y, so Y samples lie two bytes apart.
constexpr ptrdiff_t luma_step(kob_image_format f) { return f == kob_image_format_yuy2 ? 2 : 1; }

// The distance between two U samples, or two V samples: 1 in yv12, 2 in nv12 and nv21, 4 in yuy2.
constexpr ptrdiff_t chroma_step(kob_image_format f) {
  return f == kob_image_format_yv12 ? 1 : 2 * luma_step(f);
}

HWY_INLINE words all(int16_t value) { return hn::Set(d16, value); }

template <typename V>
HWY_INLINE words low_bytes(V v) {
  return hn::BitCast(d16, v) & all(0xFF);
}

template <typename V>
HWY_INLINE words high_bytes(V v) {
  // The shift is done unsigned so that bytes from 128 up stay positive: 0x8000 gives 128, where a
  // signed shift would give -128.
  return hn::BitCast(d16, hn::ShiftRight<8>(hn::BitCast(du16, v)));
}

HWY_INLINE bytes join_bytes(words low, words high) {
  // `low` must lie within 0 to 255, since higher bits would spill into the other byte. Those of
  // `high` are shifted out.
  return hn::BitCast(d8, low | hn::ShiftLeft<8>(high));
}

HWY_INLINE words clamp_to_byte(words v) { return hn::Min(hn::Max(v, all(0)), all(255)); }

// A vector of pixels, with one chroma sample for each two.
struct yuv_block {
  bytes y;
  words u;
  words v;
};

// Expects an even `x`. Two pixels share one U and one V, so a block of interleaved chroma takes as
// many bytes as its luma and starts at `x`, while each yv12 plane takes half as many and starts at
// x / 2.
template <kob_image_format Format>
HWY_INLINE yuv_block load_yuv(const yuv_row& row, ptrdiff_t x) {
  if constexpr (Format == kob_image_format_yuy2) {
    bytes y;
    bytes uv;
    hn::LoadInterleaved2(d8, row.y + 2 * x, y, uv);
    return {y, low_bytes(uv), high_bytes(uv)};
  } else if constexpr (Format == kob_image_format_yv12) {
    return {hn::LoadU(d8, row.y + x), hn::PromoteTo(d16, hn::LoadU(d8_half, row.u + x / 2)),
            hn::PromoteTo(d16, hn::LoadU(d8_half, row.v + x / 2))};
  } else if constexpr (Format == kob_image_format_nv12) {
    const bytes uv = hn::LoadU(d8, row.u + x);
    return {hn::LoadU(d8, row.y + x), low_bytes(uv), high_bytes(uv)};
  } else {
    // In nv21 the V pointer is the lower one, where the byte pairs begin.
    const bytes vu = hn::LoadU(d8, row.v + x);
    return {hn::LoadU(d8, row.y + x), high_bytes(vu), low_bytes(vu)};
  }
}

template <kob_image_format Format>
HWY_INLINE void store_yuv(const yuv_block& block, const yuv_row& row, ptrdiff_t x) {
  if constexpr (Format == kob_image_format_yuy2) {
    hn::StoreInterleaved2(block.y, join_bytes(block.u, block.v), d8, row.y + 2 * x);
    return;
  }
  hn::StoreU(block.y, d8, row.y + x);
  if constexpr (Format == kob_image_format_yv12) {
    hn::StoreU(hn::DemoteTo(d8_half, block.u), d8_half, row.u + x / 2);
    hn::StoreU(hn::DemoteTo(d8_half, block.v), d8_half, row.v + x / 2);
  } else if constexpr (Format == kob_image_format_nv12) {
    hn::StoreU(join_bytes(block.u, block.v), d8, row.u + x);
  } else {
    hn::StoreU(join_bytes(block.v, block.u), d8, row.v + x);
  }
}

// One colour channel as Y + whole + ((42 Y + part) >> 8). Taking the multiples of 256 out of each
// coefficient (298 = 256 + 42, and so on) keeps the exact sum within 16 bits.
HWY_INLINE bytes channel(bytes y, words whole, words part) {
  // Even and odd pixels are worked out apart, which gives each 16 bits, and both use the same
  // chroma word, as neighbours share it. White, Y = 235 without chroma, gives 235 + ((9870 - 4640)
  // >> 8) = 255.
  const words even = low_bytes(y);
  const words odd = high_bytes(y);
  return join_bytes(clamp_to_byte(even + whole + hn::ShiftRight<8>(even * all(42) + part)),
                    clamp_to_byte(odd + whole + hn::ShiftRight<8>(odd * all(42) + part)));
}

HWY_INLINE void store_rgba(const yuv_block& block, uint8_t* rgba) {
  const words u = block.u - all(128);
  const words v = block.v - all(128);
  // Rounding plus the removal of the luma offset of 16, -4640 in all. It equals the constants of
  // rgb_of once 128 is taken from U and V: -56992 + 409 × 128 = -4640.
  const words offset = all(128 - 298 * 16);
  const bytes r = channel(block.y, v, v * all(409 - 256) + offset);
  // -208 is split as -256 + 48: the first part becomes -V outside the shift, the second stays
  // inside.
  const bytes g = channel(block.y, hn::Neg(v), v * all(256 - 208) - u * all(100) + offset);
  const bytes b = channel(block.y, u + u, u * all(516 - 512) + offset);
  hn::StoreInterleaved4(r, g, b, hn::Set(d8, 255), d8, rgba);
}

// Half a vector of pixels, as their R, G byte pairs and their B, A byte pairs.
struct rgb_words {
  words rg;
  words ba;
};

HWY_INLINE rgb_words load_rgb(const uint8_t* rgba) {
  const words first = hn::BitCast(d16, hn::LoadU(d8, rgba));
  const words second = hn::BitCast(d16, hn::LoadU(d8, rgba + hn::Lanes(d8)));
  return {hn::ConcatEven(d16, second, first), hn::ConcatOdd(d16, second, first)};
}

// The result is the high byte of each sum, which wraps like an unsigned one.
HWY_INLINE words weigh(const rgb_words& c, int16_t r, int16_t g, int16_t b, int base) {
  // The base is added before the shift, already times 256. White luma sums to 219 × 255 + 4224 =
  // 60069, negative as a signed word, yet its high byte is 234, the same as luma_of gives.
  return low_bytes(c.rg) * all(r) + high_bytes(c.rg) * all(g) + low_bytes(c.ba) * all(b) +
         all(static_cast<int16_t>(256 * base + 128));
}

// Luma is taken from every pixel, chroma from the even ones alone without averaging, to match the
// scalar loop in pack_row.
HWY_INLINE yuv_block load_rgba_as_yuv(const uint8_t* rgba) {
  const rgb_words left = load_rgb(rgba);
  const rgb_words right = load_rgb(rgba + 2 * hn::Lanes(d8));
  const rgb_words even = {hn::ConcatEven(d16, right.rg, left.rg),
                          hn::ConcatEven(d16, right.ba, left.ba)};
  return {hn::ConcatOdd(d8, hn::BitCast(d8, weigh(right, 66, 128, 25, 16)),
                        hn::BitCast(d8, weigh(left, 66, 128, 25, 16))),
          high_bytes(weigh(even, -38, -74, 112, 128)), high_bytes(weigh(even, 112, -94, -18, 128))};
}

constexpr ptrdiff_t block_width = hn::MaxLanes(d8);

// The vector loop stops before it would pass the end of the row: with blocks of 16, a width of 38
// leaves 6 pixels to the scalar loop.
template <kob_image_format Format>
void unpack_row(yuv_row src, uint8_t* rgba, int width) {
  ptrdiff_t x = 0;
  for (; x + block_width <= width; x += block_width) {
    store_rgba(load_yuv<Format>(src, x), rgba + 4 * x);
  }
  for (; x < width; ++x) {
    // Halving must come before the multiplication so that both pixels of a pair find the same
    // sample: in yuy2, pixels 4 and 5 both give 8.
    const ptrdiff_t chroma = x / 2 * chroma_step(Format);
    const rgb c = rgb_of(src.y[x * luma_step(Format)], src.u[chroma], src.v[chroma]);
    std::ranges::copy(std::initializer_list<uint8_t>{c.r, c.g, c.b, 255}, rgba + 4 * x);
  }
}

template <kob_image_format Format>
void pack_row(const uint8_t* rgba, yuv_row dst, int width) {
  ptrdiff_t x = 0;
  for (; x + block_width <= width; x += block_width) {
    store_yuv<Format>(load_rgba_as_yuv(rgba + 4 * x), dst, x);
  }
  for (; x < width; ++x) {
    const rgb c = rgb_at(rgba, x);
    dst.y[x * luma_step(Format)] = luma_of(c);
    if (!is_even(x)) continue;
    dst.u[x / 2 * chroma_step(Format)] = u_of(c);
    dst.v[x / 2 * chroma_step(Format)] = v_of(c);
  }
}

}  // namespace

void yuv_row_to_rgba(const yuv_row& src, uint8_t* rgba, int width) {
  switch (src.format) {
    case kob_image_format_nv12: return unpack_row<kob_image_format_nv12>(src, rgba, width);
    case kob_image_format_nv21: return unpack_row<kob_image_format_nv21>(src, rgba, width);
    case kob_image_format_yv12: return unpack_row<kob_image_format_yv12>(src, rgba, width);
    // Any format not listed above is read as yuy2, so gray and rgba32 must not get here.
    default: return unpack_row<kob_image_format_yuy2>(src, rgba, width);
  }
}

void rgba_row_to_yuv(const uint8_t* rgba, const yuv_row& dst, int width) {
  switch (dst.format) {
    case kob_image_format_nv12: return pack_row<kob_image_format_nv12>(rgba, dst, width);
    case kob_image_format_nv21: return pack_row<kob_image_format_nv21>(rgba, dst, width);
    case kob_image_format_yv12: return pack_row<kob_image_format_yv12>(rgba, dst, width);
    default: return pack_row<kob_image_format_yuy2>(rgba, dst, width);
  }
}

void rgba_row_to_luma(const uint8_t* rgba, uint8_t* luma, int width) {
  ptrdiff_t x = 0;
  for (; x + block_width <= width; x += block_width) {
    // Chroma is computed along with the luma and dropped, which keeps the luma identical to that
    // of rgba_row_to_yuv.
    hn::StoreU(load_rgba_as_yuv(rgba + 4 * x).y, d8, luma + x);
  }
  for (; x < width; ++x) luma[x] = luma_of(rgb_at(rgba, x));
}

}  // namespace kob::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace kob {

// Builds the table of one function per target that HWY_DYNAMIC_DISPATCH picks from, so it must be
// compiled only once.
HWY_EXPORT(yuv_row_to_rgba);
HWY_EXPORT(rgba_row_to_yuv);
HWY_EXPORT(rgba_row_to_luma);

void yuv_row_to_rgba(const yuv_row& src, uint8_t* rgba, int width) {
  HWY_DYNAMIC_DISPATCH(yuv_row_to_rgba)(src, rgba, width);
}

void rgba_row_to_yuv(const uint8_t* rgba, const yuv_row& dst, int width) {
  HWY_DYNAMIC_DISPATCH(rgba_row_to_yuv)(rgba, dst, width);
}

void rgba_row_to_luma(const uint8_t* rgba, uint8_t* luma, int width) {
  HWY_DYNAMIC_DISPATCH(rgba_row_to_luma)(rgba, luma, width);
}

}  // namespace kob
#endif
