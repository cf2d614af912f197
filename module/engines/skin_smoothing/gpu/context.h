// Every runtime object of the engine, in three layers: the device with its program, the kernels for
// one kind of picture, and what belongs to one size. A frame adds nothing but events.
#pragma once

#include <array>

#include "module/engines/skin_smoothing/gpu/host_buffers.h"
#include "module/engines/skin_smoothing/gpu/settings.h"
#include "module/gpk/device.h"

namespace kob::skin_smoothing {

// The slots of the other kernel set stay empty.
struct gpk_kernels_t {
  gpk::handle<QdKernel> pKernelVertFwdRGB;
  gpk::handle<QdKernel> pKernelVertBwdRGB;
  gpk::handle<QdKernel> pKernelHorzFwd;
  gpk::handle<QdKernel> pKernelHorzBwd;
  gpk::handle<QdKernel> pKernelVertFwdBwd;
  gpk::handle<QdKernel> pKernelBlender;
};

// The 16-bit ones carry values from pass to pass; a T marks those that are transposed.
struct gpk_surfaces_t {
  gpk::handle<QdSurface2DUP> pSurfIn;
  gpk::handle<QdSurface2DUP> pSurfOut;
  gpk::handle<QdSurface2DUP> pSurfSkinMap;
  gpk::handle<QdSurface2D> pSurfY16;
  gpk::handle<QdSurface2D> pSurfUV16;
  gpk::handle<QdSurface2D> pSurfY16T;
  gpk::handle<QdSurface2D> pSurfUV16T;
  gpk::handle<QdSurface2D> pSurfRGB16;
  gpk::handle<QdSurface2D> pSurfRGB16T;
};

struct thread_space_t {
  gpk::handle<QdThreadSpace> grid;
  int threads = 0;
};

// A thread for each block of the picture, or for each stripe of columns or rows.
struct gpk_thread_spaces_t {
  thread_space_t pTsBlocks;
  thread_space_t pTsVertical;
  thread_space_t pTsHorzFwd;
  thread_space_t pTsHorzBwd;
};

// The kernel has its arguments already.
struct upscaling_unit_t {
  gpk::handle<QdKernel> pKernelScaler;
  gpk::handle<QdSampler> pSampler;
  gpk::handle<QdSurface2D> pSurfSkinMapQuarter;
};

struct lumbo_unit_t {
  buffer<uint8_t> pLumboOutput;  // an NV12 frame without padding
  std::array<gpk::handle<QdSurface2D>, 6> pSurfLumbo;
  gpk::handle<QdLumbo> pLumbo;
};

// Of the NV12 smoothing passes that are under way.
struct gpk_events_t {
  gpk::event pEventHorzBwd;
  gpk::event pEventHorzFwd;
  gpk::event pEventFinal;
};

struct gpk_context_t {
  gpk::device pQdDev;

  QdQueue* pQueue = nullptr;
  gpk::handle<QdTask> pTaskSmoother;
  gpk_kernels_t kernels;

  packed_buffer_t pSkinMap;
  gpk_surfaces_t surfaces;
  gpk_thread_spaces_t thread_spaces;
  upscaling_unit_t upscaling;
  lumbo_unit_t lumbo;

  gpk_events_t events;
};

// Loads the runtime, the device and the program. kob_err_not_supported when the runtime is missing
// or too old. After a failure the context is only fit to be destroyed.
int gpk_context_init(gpk_context_t& context);

// The queue, the task and the kernel set. A failure leaves no task and no kernel.
int gpk_context_create_kernels(gpk_context_t& context, const skinsmoother_settings_t& settings);
void gpk_context_release_kernels(gpk_context_t& context);

// The engine's two host buffers, which were built with the device.
struct host_pictures_t {
  int width;
  int height;
  int row_bytes;  // their pitch
  uint8_t* input;
  uint8_t* output;
};

// The skin map, and the surfaces, thread spaces and units that the settings call for. A failure
// leaves none of them.
int gpk_context_prepare_size(gpk_context_t& context, const host_pictures_t& pictures,
                             const skinsmoother_settings_t& settings);

// Lets pending work finish, after which the host buffers may go.
void gpk_context_release_size(gpk_context_t& context);

}  // namespace kob::skin_smoothing
