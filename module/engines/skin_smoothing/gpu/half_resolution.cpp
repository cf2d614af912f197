/*
 * Halves the frame, smooths the half on the CPU, and takes the signed difference between the
 * smoothed and the unsmoothed half. That difference is enlarged and added to the full frame. Every
 * step that can fail comes before the first write to the destination, and this order must be kept.
 */
#include "module/engines/skin_smoothing/gpu/half_resolution.h"

#include <functional>

#include "core/arithmetic.h"
#include "module/engines/skin_smoothing/filter/domain_transform.h"
#include "module/engines/skin_smoothing/gpu/status.h"
#include "module/engines/skin_smoothing/resamplers.h"
#include "module/engines/skin_smoothing/sigmas.h"

namespace kob::skin_smoothing {
namespace {

// Each byte is read before its place is written, so `src` and `dst` may be the same plane. Sums
// are clamped: 250 with a change of 10 gives 255.
void add_residual(plane<const uint8_t> src, plane<const int16_t> residual, plane<uint8_t> dst) {
  for (int y = 0; y < src.height; ++y) {
    std::transform(src.row(y), src.row(y) + src.width, residual.row(y), dst.row(y),
                   [](int value, int change) { return saturate_to_byte(value + change); });
  }
}

// What smoothing changes in `frame`, in its own layout.
int find_residual(const nv12_buffer_t& frame, float sigma_r, buffer<int16_t>& residual) {
  nv12_buffer_t smoothed;
  if (!nv12_buffer_ensure(smoothed, frame.width, frame.height, nullptr)) return out_of_memory;
  // The spatial sigma follows the size of the halved frame, not that of the whole one.
  KOB_PASS(domain_transform_nv12_cpu(
      frame.view(), frame.view(), sigma_s_of(frame.width, frame.height), sigma_r, smoothed.view()));
  KOB_TRY_MEMORY(residual.allocate(frame.data.size()));
  // One pass covers luma, chroma and padding, which works because both buffers were built without
  // a device at the same size and so share a layout. The subtraction is done in int: 97 smoothed
  // from 100 gives -3, which needs the signed 16-bit residual.
  std::transform(smoothed.data.begin(), smoothed.data.end(), frame.data.begin(), residual.begin(),
                 std::minus());
  return QD_SUCCESS;
}

}  // namespace

int skinsmoother_smooth_nv12_half(const nv12_buffer_t& frame, float sigma_r,
                                  nv12_buffer_t& destination) {
  nv12_buffer_t half;
  buffer<int16_t> half_residual;
  // With a single row or column, `half` and its residual stay empty, and the enlarged residual
  // then changes nothing.
  if (frame.width >= 2 && frame.height >= 2) {
    if (!nv12_buffer_ensure(half, frame.width / 2, frame.height / 2, nullptr)) return out_of_memory;
    downsize_nv12_by_2(frame.view(), half.view());
    KOB_PASS(find_residual(half, sigma_r, half_residual));
  }

  buffer<int16_t> upsized;
  KOB_TRY_MEMORY(upsized.allocate(frame.data.size()));
  const nv12_view<int16_t> residual = frame.laid_over(upsized.data());
  upsize_residual_by_2(half.laid_over(half_residual.data()), residual);
  add_residual(frame.view().luma, residual.luma, destination.view().luma);
  add_residual(frame.view().chroma, residual.chroma, destination.view().chroma);
  return QD_SUCCESS;
}

}  // namespace kob::skin_smoothing
