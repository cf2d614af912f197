/*
 * Smooths a picture along its rows and then its columns with a chain of kernel passes, each
 * handing its result to the next through the context's work surfaces. The RGB form runs four
 * passes and waits for the last one. The NV12 form runs three, with both vertical directions in
 * one kernel, and returns while the GPU is still at work. Its caller must therefore end with
 * finish_domain_transform_nv12_gpu, which waits and clears the events.
 */
#include "module/engines/skin_smoothing/gpu/domain_transform.h"

#include "module/engines/skin_smoothing/filter/edge_weights.h"
#include "module/engines/skin_smoothing/gpu/smoother_task.h"

namespace kob::skin_smoothing {
namespace {

struct pass {
  QdKernel& kernel;
  const thread_space_t& space;
  gpk::event& done;
  const char* failure_text;
};

// The arguments are bound in the order given, so that order has to match the kernel's parameters.
// If loading fails, nothing is enqueued.
int enqueue(gpk_context_t& context, const pass& next, const auto&... arguments) {
  KOB_PASS(load_task(context, next.kernel, next.space, arguments...));
  return logged(enqueue_task(context, next.space, next.done), next.failure_text);
}

}  // namespace

int domain_transform_rgb_gpu(const packed_buffer_t& src, float sigma_s, float sigma_r,
                             gpk_context_t& context) {
  const weight_parameters weights(sigma_s, sigma_r);
  const gpk_kernels_t& kernels = context.kernels;
  const gpk_surfaces_t& surfaces = context.surfaces;
  const gpk_thread_spaces_t& spaces = context.thread_spaces;
  // Puts the input surface first and the weights and length last, so that a call names only the
  // surfaces between them. The length is the row pitch for the horizontal passes and the number of
  // rows for the vertical ones.
  const auto run = [&](const pass& next, int length, const auto&... work_surfaces) {
    return enqueue(context, next, surfaces.pSurfIn, work_surfaces..., weights.weightParamA,
                   weights.weightParamB, length);
  };

  gpk::event done;  // the last pass's covers them all
  KOB_PASS(run({*kernels.pKernelHorzFwd, spaces.pTsHorzFwd, done,
                "QD Enqueue error - pass 3, 1st result(%d)\n"},
               src.pitch, surfaces.pSurfRGB16T));
  KOB_PASS(run({*kernels.pKernelHorzBwd, spaces.pTsHorzBwd, done,
                "QD Enqueue error - pass 3, 2nd result(%d)\n"},
               src.pitch, surfaces.pSurfRGB16T));
  // pSurfRGB16 links the two vertical passes: it comes second here and first in the backward pass,
  // where the output surface takes the second place.
  KOB_PASS(run({*kernels.pKernelVertFwdRGB, spaces.pTsVertical, done,
                "QD Enqueue error - pass 3, 3rd result(%d)\n"},
               src.rows, surfaces.pSurfRGB16T, surfaces.pSurfRGB16));
  KOB_PASS(run({*kernels.pKernelVertBwdRGB, spaces.pTsVertical, done,
                "QD Enqueue error - pass 3, 4th result(%d)\n"},
               src.rows, surfaces.pSurfRGB16, surfaces.pSurfOut));
  return wait_for(done);
}

int domain_transform_nv12_gpu(const nv12_buffer_t& src, float sigma_s, float sigma_r,
                              gpk_context_t& context) {
  const weight_parameters weights(sigma_s, sigma_r);
  const gpk_kernels_t& kernels = context.kernels;
  const gpk_surfaces_t& surfaces = context.surfaces;
  const gpk_thread_spaces_t& spaces = context.thread_spaces;
  gpk_events_t& events = context.events;
  const auto run = [&](const pass& next, int length, const auto&... work_surfaces) {
    return enqueue(context, next, surfaces.pSurfIn, work_surfaces..., weights.weightParamA,
                   weights.weightParamB, weights.uvWeightRate, length);
  };

  // Each pass has its own event in the context, because the events must outlive this call.
  KOB_PASS(run({*kernels.pKernelHorzFwd, spaces.pTsHorzFwd, events.pEventHorzFwd,
                "QD Enqueue error - pass 3"},
               src.width, surfaces.pSurfY16T, surfaces.pSurfUV16T));
  KOB_PASS(run({*kernels.pKernelHorzBwd, spaces.pTsHorzBwd, events.pEventHorzBwd,
                "QD Enqueue error - pass 3"},
               src.width, surfaces.pSurfY16T, surfaces.pSurfUV16T));
  // Success here means only that the passes are enqueued. The memory under the input and output
  // surfaces has to stay in place and unchanged until the finishing call returns.
  return run({*kernels.pKernelVertFwdBwd, spaces.pTsVertical, events.pEventFinal,
              "QD Enqueue error - pass 2"},
             src.height, surfaces.pSurfOut, surfaces.pSurfY16T, surfaces.pSurfUV16T,
             surfaces.pSurfY16, surfaces.pSurfUV16);
}

// The final event is null when no pass was enqueued or an earlier one failed. There is then
// nothing to wait for, and the result is QD_SUCCESS, since the enqueuing call has already reported
// the failure.
int finish_domain_transform_nv12_gpu(gpk_context_t& context) {
  const int status = context.events.pEventFinal ? wait_for(context.events.pEventFinal) : QD_SUCCESS;
  context.events = {};
  return status;
}

}  // namespace kob::skin_smoothing
