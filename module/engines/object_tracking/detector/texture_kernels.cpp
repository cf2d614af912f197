/*
 * Computes a six-bit texture code for each pixel by comparing its neighbours in pairs, many pixels
 * at a time. The image is walked as one long run of bytes instead of row by row, first in full
 * vectors and then singly for what is left. The first and last stretches, where a neighbour would
 * fall outside the buffer, are filled with 0.
 */
#include "module/engines/object_tracking/detector/texture_kernels.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "module/engines/object_tracking/detector/texture_kernels.cpp"
#include <hwy/foreach_target.h>
#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace kob::object_tracking::HWY_NAMESPACE {
namespace {

namespace hn = hwy::HWY_NAMESPACE;

template <typename D>
HWY_INLINE void code_block(D d, const uint8_t* centre, ptrdiff_t down, uint8_t* codes) {
  // Gives `value` in each lane where the first neighbour is darker than the second, and 0
  // elsewhere. HWY_ATTR is needed because a lambda does not inherit the target attributes of the
  // function around it.
  const auto bit = [&](uint8_t value, ptrdiff_t first, ptrdiff_t second) HWY_ATTR {
    const auto is_darker = hn::LoadU(d, centre + first) < hn::LoadU(d, centre + second);
    return hn::IfThenElseZero(is_darker, hn::Set(d, value));
  };
  // Where the row above is at 200, the row below at 50 and the two sides are equal, the first five
  // tests hold and the code is 1 + 2 + 4 + 8 + 16 = 31.
  hn::StoreU(bit(1, down - 1, -down - 1) | bit(2, down + 1, -down + 1) |
                 bit(4, down + 1, -down - 1) | bit(8, down, -down) | bit(16, down - 1, -down + 1) |
                 bit(32, -1, 1),
             d, codes);
}

}  // namespace

void image2ecslbp(plane<const uint8_t> luma, plane<uint8_t> codes) {
  constexpr hn::ScalableTag<uint8_t> many;
  constexpr hn::CappedTag<uint8_t, 1> one;
  constexpr ptrdiff_t block = hn::MaxLanes(many);
  // The planes are packed, so the width is also the distance to the pixel below.
  const ptrdiff_t down = luma.width;
  const ptrdiff_t size = down * luma.height;
  // The farthest neighbour read is at i + down + 1, which has to stay below `size`.
  const ptrdiff_t end = size - down - 1;

  ptrdiff_t i = down + 1;
  std::fill_n(codes.data, i, 0);
  for (; i + block <= end; i += block) code_block(many, luma.data + i, down, codes.data + i);
  for (; i < end; ++i) code_block(one, luma.data + i, down, codes.data + i);
  std::fill(codes.data + i, codes.data + size, 0);
}

}  // namespace kob::object_tracking::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace kob::object_tracking {

HWY_EXPORT(image2ecslbp);

void image2ecslbp(plane<const uint8_t> luma, plane<uint8_t> codes) {
  HWY_DYNAMIC_DISPATCH(image2ecslbp)(luma, codes);
}

}  // namespace kob::object_tracking
#endif
