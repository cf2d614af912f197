/*
 * Turns gray pixels into gradients and sums those under a Gaussian window, in SIMD code that is
 * built once for each target and chosen at run time. compute_gradients writes planes of
 * interleaved dx and dy, and sum_quarters and sum_halves read such planes, both through sum_cell.
 * sum_cell weights a cell by its place in the larger patch and leaves four floats for it. The
 * functions share no state but the constant window tables.
 */
#include <array>

#include "module/engines/face_recognition/gradients.h"
#include "module/engines/face_recognition/series.h"

#undef HWY_TARGET_INCLUDE
// foreach_target.h includes this very path again for each further target, so it must change along
// with the file's own.
#define HWY_TARGET_INCLUDE "module/engines/face_recognition/gradient_kernels.cpp"
#include <hwy/foreach_target.h>
#include <hwy/highway.h>

#include "module/engines/face_recognition/ordered_sum-inl.h"

HWY_BEFORE_NAMESPACE();
namespace kob::face_recognition::HWY_NAMESPACE {
namespace {

// Each weight stands twice, for dx and for dy.
template <int Size>
struct window {
  // The window is separable: the product of a row and a column weight depends only on the distance
  // from the centre. For Size 8, r runs from -3.5 to 3.5 and the divisor is 16, so the outermost
  // profile weight is exp(-12.25 / 16), about 0.465, and a corner gets about 0.216.
  consteval window() {
    std::array<double, Size> profile{};
    for (int i = 0; i < Size; ++i) {
      const double r = i - (Size - 1) / 2.0;
      profile[i] = series_exp(-r * r / (Size * Size / 4.0));
    }
    for (int y = 0; y < Size; ++y) {
      for (int i = 0; i < 2 * Size; ++i) {
        rows[y][i] = static_cast<float>(profile[y] * profile[i / 2]);
      }
    }
  }

  // Aligned because sum_cell reads the weights with the aligned hn::Load.
  alignas(block_alignment) std::array<std::array<float, 2 * Size>, Size> rows{};
};

template <int Size>
constexpr window<Size> window_of;

// One cell of `Width` columns and all the rows of `area`, from column `left` on. The corner of
// `area` lies at `in_patch` in a patch of `Size`.
template <int Size, int Width>
HWY_INLINE void sum_cell(plane<const gradient> area, int left, kob_point in_patch, float* out) {
  // Capped at the 2 * Width floats of one cell row, so that a row is a whole number of vectors and
  // none reaches into the next cell.
  constexpr hn::CappedTag<float, 2 * Width> d;
  constexpr hn::Rebind<int32_t, decltype(d)> d32;
  constexpr hn::Rebind<int16_t, decltype(d)> d16;
  constexpr size_t lanes = hn::MaxLanes(d);
  constexpr size_t vectors = 2 * Width / lanes;

  hn::Vec<decltype(d)> sums[vectors];
  hn::Vec<decltype(d)> magnitudes[vectors];
  // The rows are the inner loop, so each lane adds up one component of one column from top to
  // bottom, in the same order whatever the vector width.
  for (size_t i = 0; i < vectors; ++i) {
    auto sum = hn::Zero(d);
    auto magnitude = hn::Zero(d);
    for (int y = 0; y < area.height; ++y) {
      const auto* values = reinterpret_cast<const int16_t*>(&area.at(left, y));
      const float* weights = &window_of<Size>.rows[in_patch.y + y][2 * (in_patch.x + left)];
      const auto weighted =
          hn::ConvertTo(d, hn::PromoteTo(d32, hn::LoadU(d16, values + i * lanes))) *
          hn::Load(d, weights + i * lanes);
      sum += weighted;
      // The weights are positive, so |w dx| equals w |dx| and one product serves both sums.
      magnitude += hn::Abs(weighted);
    }
    sums[i] = sum;
    magnitudes[i] = magnitude;
  }
  const auto sum = fold(d, sums);  // dx, dy, dx, dy
  const auto magnitude = fold(d, magnitudes);
  // Pairs each sum with its magnitude and adds the two halves. Sums 1, 2, 3, 4 and magnitudes 5,
  // 6, 7, 8 give 1, 5, 2, 6 plus 3, 7, 4, 8, which is 4, 12, 6, 14.
  hn::StoreU(hn::InterleaveLower(quad, sum, magnitude) + hn::InterleaveUpper(quad, sum, magnitude),
             quad, out);
}

template <int Size>
void sum_quarters_of(plane<const gradient> patch, float* sums) {
  constexpr int half = Size / 2;
  for (int top = 0; top < Size; top += half) {
    const plane<const gradient> rows = {patch.row(top), Size, half, patch.stride};
    for (int left = 0; left < Size; left += half, sums += cell_values) {
      // sum_cell adds `left` to the x within the patch itself, so only the row offset is passed.
      sum_cell<Size, half>(rows, left, {0, top}, sums);
    }
  }
}

}  // namespace

void compute_gradients(plane<const uint8_t> gray, plane<gradient> gradients) {
  constexpr hn::CappedTag<int16_t, gradient_width_step> d;
  constexpr hn::Rebind<uint8_t, decltype(d)> d8;
  for (int y = 0; y < gray.height; ++y) {
    // The lane count divides gradient_width_step, so a width that is a multiple of it leaves no
    // remainder; with any other width the last vector would run past the row.
    for (int x = 0; x < gray.width; x += hn::MaxLanes(d)) {
      const uint8_t* at = &gray.at(x, y);
      const auto dx =
          hn::PromoteTo(d, hn::LoadU(d8, at + 1)) - hn::PromoteTo(d, hn::LoadU(d8, at - 1));
      const auto dy = hn::PromoteTo(d, hn::LoadU(d8, at + gray.stride)) -
                      hn::PromoteTo(d, hn::LoadU(d8, at - gray.stride));
      hn::StoreInterleaved2(dx, dy, d, reinterpret_cast<int16_t*>(&gradients.at(x, y)));
    }
  }
}

void sum_quarters(plane<const gradient> patch, float* sums) {
  switch (patch.width) {
    case 8: return sum_quarters_of<8>(patch, sums);
    case 16: return sum_quarters_of<16>(patch, sums);
    default: return sum_quarters_of<32>(patch, sums);
  }
}

// The block takes its weights from the window of 32, so `in_patch` plus the block's size must stay
// within 32 on both axes, and its x must keep the weights aligned, as multiples of 8 do.
void sum_halves(plane<const gradient> block, kob_point in_patch, float* sums) {
  sum_cell<32, 8>(block, 0, in_patch, sums);
  sum_cell<32, 8>(block, 8, in_patch, sums + cell_values);
}

}  // namespace kob::face_recognition::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace kob::face_recognition {

HWY_EXPORT(compute_gradients);
HWY_EXPORT(sum_quarters);
HWY_EXPORT(sum_halves);

void compute_gradients(plane<const uint8_t> gray, plane<gradient> gradients) {
  HWY_DYNAMIC_DISPATCH(compute_gradients)(gray, gradients);
}

void sum_quarters(plane<const gradient> patch, std::span<float, 4 * cell_values> sums) {
  HWY_DYNAMIC_DISPATCH(sum_quarters)(patch, sums.data());
}

void sum_halves(plane<const gradient> block, kob_point in_patch,
                std::span<float, 2 * cell_values> sums) {
  HWY_DYNAMIC_DISPATCH(sum_halves)(block, in_patch, sums.data());
}

}  // namespace kob::face_recognition
#endif
