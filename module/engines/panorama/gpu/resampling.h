// The runs of resampling.cl. Each is done when it returns.
#pragma once

#include "module/engines/panorama/gpu/device_image.h"
#include "module/engines/panorama/gpu/gpu_context.h"

namespace kob::panorama {

class gpu_resampler {
 public:
  explicit gpu_resampler(const gpu_context& gpu) : gpu_(gpu), device_(*gpu.device()) {}

  // For projected frames of that size.
  QdStatus init(frame_size size);

  // Clockwise, byte for byte as pano_image_rotate90().
  pano_status run_rotation_cw90(const device_image& dst, const pano_image& src) const;

  QdStatus run_projection(const surface_pair& dst, const surface_handle& src) const;

  // The means of the luma's 2 × 2 blocks.
  QdStatus resize_half_gray(const surface_pair& dst, const device_image& src) const;

 private:
  struct sampling_kernel {
    gpk::handle<QdKernel> kernel;
    gpk::handle<QdSampler> sampler;
  };

  QdStatus set_up(sampling_kernel& made, const char* name, const char* no_kernel,
                  const char* no_sampler) const;

  // Sets the arguments that all these kernels start with, and then the kernel's own.
  QdStatus bind(const sampling_kernel& used, const thread_grid& grid, const surface_handle& src,
                const surface_handle& dst, frame_size dst_size, auto... own) const;

  const gpu_context& gpu_;
  QdDevice& device_;
  sampling_kernel projection_;
  sampling_kernel resize_;
  sampling_kernel rotation_;
  thread_grid projection_grid_;
};

}  // namespace kob::panorama
