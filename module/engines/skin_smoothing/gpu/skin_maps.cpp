/*
 * Looks up skin in the picture, evens the result out with a box filter, and enlarges it to the
 * size of the picture. The smaller working sizes come from halving the map's own dimensions, so
 * the map must already have the picture's size. The quarter-size forms for RGB and NV12 meet in
 * finish_at_quarter_size, which enlarges on the CPU or through skinsmoother_upscale_skinmap.
 */
#include "module/engines/skin_smoothing/gpu/skin_maps.h"

#include "module/engines/skin_smoothing/gpu/smoother_task.h"
#include "module/engines/skin_smoothing/maps/box_filter.h"
#include "module/engines/skin_smoothing/maps/skin_lookup.h"
#include "module/engines/skin_smoothing/resamplers.h"

namespace kob::skin_smoothing {
namespace {

// Half of a map of one row or column is empty, and the resamplers take that as no skin.
[[nodiscard]] bool allocate_half_of(const packed_buffer_t& map, packed_buffer_t& half,
                                    QdDevice* device = nullptr) {
  // Counts as success although `half` stays empty, so that a tiny picture is not taken for a lack
  // of memory. A 5x7 map gives 2x3, and a 1x7 map gives nothing.
  if (map.rows < 2 || map.cols < 2) return true;
  return packed_buffer_ensure(half, map.rows / 2, map.cols / 2, map_channels, device);
}

// The filter refuses a radius of 0, which only means that there is nothing to do.
int filter_preview_map(plane<uint8_t> map, int radius) {
  // Filters in place. The result is dropped for a radius of 0 alone, so other failures still reach
  // the caller.
  const kob_err result = average_filter_sse(map, radius, map);
  return radius == 0 ? kob_success : result;
}

// Halves the half-size map once more, so a 640x480 picture is filtered at 160x120. One step of the
// radius there spans four pixels of the picture: a radius of 3 reaches 12 pixels each way.
int finish_at_quarter_size(const packed_buffer_t& half, int radius, bool enlarge_on_gpu,
                           gpk_context_t& context) {
  packed_buffer_t quarter;
  // The device's layout is needed only for the upload, which passes no pitch along with the
  // memory.
  KOB_TRY_MEMORY(allocate_half_of(half, quarter, enlarge_on_gpu ? context.pQdDev.get() : nullptr));
  downsize_map_by_2(half.bytes(), quarter.bytes());
  KOB_PASS(average_filter_map(quarter.bytes(), radius, quarter.bytes()));
  // A map with fewer than 4 rows or columns has no quarter: 3x100 halves to 1x50 and then to
  // nothing. There is no memory to upload in that case, so the CPU route fills the map with no
  // skin.
  if (enlarge_on_gpu && !quarter.data.empty()) {
    return skinsmoother_upscale_skinmap(quarter, context);
  }
  upsize_map_by_4(quarter.bytes(), context.pSkinMap.bytes());
  return QD_SUCCESS;
}

}  // namespace

int skinsmoother_skinmap_rgb_cpu(const packed_buffer_t& image, int radius, packed_buffer_t& map) {
  packed_buffer_t half;
  KOB_TRY_MEMORY(allocate_half_of(map, half));
  look_up_skin_means(image.view(), half.bytes());
  KOB_PASS(average_filter_map(half.bytes(), radius, half.bytes()));
  upsize_map_by_2(half.bytes(), map.bytes());
  return QD_SUCCESS;
}

int skinsmoother_skinmap_rgb_gpu(const packed_buffer_t& image, int radius, gpk_context_t& context) {
  packed_buffer_t half;
  KOB_TRY_MEMORY(allocate_half_of(context.pSkinMap, half));
  look_up_skin_means(image.view(), half.bytes());
  return finish_at_quarter_size(half, radius, /*enlarge_on_gpu=*/true, context);
}

int skinsmoother_skinmap_nv12_cpu(const nv12_buffer_t& frame, int radius, packed_buffer_t& map) {
  // At full size the lookup and the filter work directly in the final map, with no scratch buffer.
  look_up_skin(frame.view(), map.bytes());
  return filter_preview_map(map.bytes(), radius);
}

int skinsmoother_skinmap_nv12_half_cpu(const nv12_buffer_t& frame, int radius,
                                       packed_buffer_t& map) {
  packed_buffer_t half;
  KOB_TRY_MEMORY(allocate_half_of(map, half));
  look_up_skin_means(frame.view(), half.bytes());
  KOB_PASS(filter_preview_map(half.bytes(), radius));
  upsize_map_by_2(half.bytes(), map.bytes());
  return QD_SUCCESS;
}

int skinsmoother_skinmap_nv12_gpu(const nv12_buffer_t& frame, int radius, gpk_context_t& context,
                                  const skinsmoother_settings_t& settings) {
  packed_buffer_t half;
  KOB_TRY_MEMORY(allocate_half_of(context.pSkinMap, half));
  look_up_skin_corners(frame.view(), half.bytes());
  // Plain `quarter` also comes through here and is enlarged on the CPU, in which case no device
  // layout is asked for.
  const bool enlarge_on_gpu = settings.skinmap_method == skinmap_method_t::quarter_on_gpu;
  return finish_at_quarter_size(half, radius, enlarge_on_gpu, context);
}

int skinsmoother_upscale_skinmap(const packed_buffer_t& quarter, gpk_context_t& context) {
  const upscaling_unit_t& unit = context.upscaling;
  const thread_space_t& blocks = context.thread_spaces.pTsBlocks;
  QdQueue& queue = *context.pQueue;
  gpk::event copied;
  gpk::event done;
  KOB_PASS(load_task(context, *unit.pKernelScaler, blocks));
  // The upload has to be enqueued before the kernel that reads the surface. Its event is not
  // waited for, because the kernel's completion covers it.
  KOB_PASS(logged(queue.EnqueueCopyCPUToGPU(unit.pSurfSkinMapQuarter.get(), quarter.data.data(),
                                            copied.from(queue)),
                  "EnqueueCopyCPUToGPU - Failure: %d\n"));
  KOB_PASS(logged(enqueue_task(context, blocks, done), "QD Enqueue error - upscaling (%d)"));
  // The wait also keeps the quarter map alive long enough: it is a local buffer of
  // finish_at_quarter_size, freed soon after this returns, and the upload reads from it.
  return wait_for(done);
}

}  // namespace kob::skin_smoothing
