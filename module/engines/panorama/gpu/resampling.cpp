/*
 * Runs three GPU kernels that resample frames: projection onto a cylinder, halving of the luma and
 * a quarter turn clockwise. init() comes first, since it makes the kernels, their samplers and the
 * thread grid that all projections share. The runs are const after that: each binds its surfaces
 * and arguments, and a step that fails ends the run with its status.
 */
#include "module/engines/panorama/gpu/resampling.h"

#include "module/engines/panorama/gpu/failure_lines.h"
#include "module/gpk/arguments.h"

namespace kob::panorama {
namespace {

// The output pixels of one thread.
constexpr frame_size nv12_tile = {16, 16};
constexpr frame_size half_size_tile = {16, 8};

constexpr run_lines projection_lines = {.enqueue = "QD Enqueue error",
                                        .enqueue_to_standard_error = true};
constexpr run_lines half_size_lines = {
    .create_task = "_panoGPKResizeHalfGray:: QdDevice CreateTask error",
    .add_kernel = "_panoGPKResizeHalfGray:: QdDevice AddKernel error",
    .enqueue = "QD Enqueue error",
    .enqueue_to_standard_error = true};
constexpr run_lines rotation_lines = {
    .create_task = "PanoCore_RunGPKRotationCW90:: QD CreateTask error - %d\n",
    .add_kernel = "PanoCore_RunGPKRotationCW90:: QD Addkernel error - %d\n",
    .enqueue = "PanoCore_RunGPKRotationCW90:: QD Enqueue error - %d\n"};

}  // namespace

QdStatus gpu_resampler::set_up(sampling_kernel& made, const char* name, const char* no_kernel,
                               const char* no_sampler) const {
  // Linear filtering blends neighbouring pixels, and clamping answers reads past the border with
  // the edge pixel.
  KOB_PASS(reported(gpu_.device().create_kernel(name, made.kernel), no_kernel));
  return logged(device_.CreateSampler(QD_LINEAR_CLAMP, made.sampler.from(device_)), no_sampler);
}

QdStatus gpu_resampler::init(frame_size size) {
  KOB_PASS(set_up(projection_, "projectCylindrical_wo_precompute_loop", "QD CreateKernel error",
                  "QD CreateSampler error"));
  // The outcome is stored first because the arguments of one call are evaluated in no fixed order:
  // inside logged(), the columns and rows could be read before create() had set them.
  const QdStatus gridded = projection_grid_.create(device_, size, nv12_tile);
  KOB_PASS(
      logged(gridded,
             "_panoGPKSetupKernelProjection_wo_PrecomputedUV:: QD CreateThreadSpace error %d %d\n",
             projection_grid_.columns, projection_grid_.rows));
  KOB_PASS(set_up(resize_, "resizeHalf_32", "_panoGPKSetupKernelResize:: QD CreateKernel error",
                  "_panoGPKSetupKernelResize:: QD CreateSampler error"));
  return set_up(rotation_, "rotateCW90_16", "_panoGPKSetupKernelRotate:: QD CreateKernel error",
                "_panoGPKSetupKernelRotate:: QD CreateSampler error");
}

QdStatus gpu_resampler::bind(const sampling_kernel& used, const thread_grid& grid,
                             const surface_handle& src, const surface_handle& dst,
                             frame_size dst_size, auto... own) const {
  // The kernel's parameters must follow this order, with its own ones last. The casts matter: for
  // a width of 640 the factor is 0.0015625, while integer division would give 0.
  return gpk::bind(*used.kernel, grid.threads(), used.sampler, gpk::sampler_view{device_, *src},
                   src, dst, 1 / static_cast<float>(dst_size.width),
                   1 / static_cast<float>(dst_size.height), own...);
}

pano_status gpu_resampler::run_rotation_cw90(const device_image& dst, const pano_image& src) const {
  device_image upright;
  // The source is only a view of pixels, and surfaces are made from a device_image, so it is
  // copied into one first. That copy has the source's size but the output's format, and it stays
  // alive until the run is done.
  KOB_PASS(logged(upright.allocate(device_, {src.width(), src.height()}, dst->format),
                  "PanoCore_RunGPKRotationCW90:: Fail to allocate memory - %d"));
  pano_image_copy(src, pano_image_wrap(*upright));

  surface_handle input;
  surface_handle output;
  KOB_PASS(logged(upright.create_surface(device_, input),
                  "PanoCore_RunGPKRotationCW90:: QD input CreateSurface2DUP error - %d"));
  KOB_PASS(logged(dst.create_surface(device_, output),
                  "PanoCore_RunGPKRotationCW90:: QD output CreateSurface2DUP error - %d"));
  thread_grid grid;
  // The grid covers the output, whose sides are swapped: a source of 640 × 480 fills 480 × 640,
  // which is 30 by 40 tiles.
  const QdStatus gridded = grid.create(device_, size_of(*dst), nv12_tile);
  KOB_PASS(logged(gridded, "PanoCore_RunGPKRotationCW90:: QD CreateThreadSpace error %d %d - %d\n",
                  grid.columns, grid.rows));
  KOB_PASS(bind(rotation_, grid, input, output, size_of(*dst)));
  return gpu_.run(*rotation_.kernel, grid, rotation_lines);
}

QdStatus gpu_resampler::run_projection(const surface_pair& dst, const surface_handle& src) const {
  const frame_size size = size_of(*dst.image);
  // The grid dates from init(), so the output must have the size given there. The kernel's own
  // arguments are the cylinder's geometry, taken from the output's width, and the centre of the
  // output.
  KOB_PASS(bind(projection_, projection_grid_, src, dst.surface, size, focal_length(size.width),
                cylinder_radius(size.width), size.width / 2, size.height / 2));
  return gpu_.run(*projection_.kernel, projection_grid_, projection_lines);
}

QdStatus gpu_resampler::resize_half_gray(const surface_pair& dst, const device_image& src) const {
  surface_handle luma;
  KOB_PASS(logged(src.create_luma_surface(device_, luma),
                  "_panoGPKRunResizeHalfGrayGeneral:: QD CreateSurface2DUP error"));
  // Made anew for each run, so unlike the projection this takes outputs of differing sizes.
  thread_grid grid;
  KOB_PASS(logged(grid.create(device_, size_of(*dst.image), half_size_tile),
                  "_panoGPKResizeHalfGray:: QD CreateThreadSpace error(%d)"));
  KOB_PASS(bind(resize_, grid, luma, dst.surface, size_of(*dst.image)));
  return gpu_.run(*resize_.kernel, grid, half_size_lines);
}

}  // namespace kob::panorama
