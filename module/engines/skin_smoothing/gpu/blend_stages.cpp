/*
 * Mixes the input with the smoothed picture by the skin map, either on the host's buffers or with
 * the blender kernel. On the GPU, the kernel is loaded into the task with its surfaces, enqueued
 * over the block grid and waited for, so the output is complete when the call returns
 * successfully.
 */
#include "module/engines/skin_smoothing/gpu/blend_stages.h"

#include "module/engines/skin_smoothing/blend.h"
#include "module/engines/skin_smoothing/gpu/smoother_task.h"

namespace kob::skin_smoothing {
namespace {

// Needs the blender kernel and the skin map surface, which exist when the settings blend on the
// GPU.
int load_blender(gpk_context_t& context) {
  const gpk_surfaces_t& surfaces = context.surfaces;
  return load_task(context, *context.kernels.pKernelBlender, context.thread_spaces.pTsBlocks,
                   surfaces.pSurfIn, surfaces.pSurfOut, surfaces.pSurfSkinMap);
}

}  // namespace

void skinsmoother_blend_rgb_cpu(const packed_buffer_t& input, const packed_buffer_t& map,
                                packed_buffer_t& smoothed) {
  blend_packed(input.view(), map.bytes(), smoothed.view());
}

void skinsmoother_blend_nv12_cpu(const nv12_buffer_t& input, const packed_buffer_t& map,
                                 nv12_buffer_t& smoothed) {
  blend_nv12(input.view(), map.bytes(), smoothed.view());
}

int skinsmoother_blend_rgb_gpu(gpk_context_t& context) {
  gpk::event done;
  KOB_PASS(load_blender(context));
  KOB_TRY_QD(enqueue_task(context, context.thread_spaces.pTsBlocks, done));
  return wait_for(done);
}

int skinsmoother_blend_nv12_gpu(gpk_context_t& context) {
  gpk::event done;
  KOB_PASS(load_blender(context));
  KOB_PASS(logged(enqueue_task(context, context.thread_spaces.pTsBlocks, done),
                  "QD Enqueue error - blending"));
  return wait_for(done);
}

}  // namespace kob::skin_smoothing
