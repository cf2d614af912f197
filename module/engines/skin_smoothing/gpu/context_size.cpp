// The context's third layer: what belongs to one size of picture.
#include "core/arithmetic.h"
#include "module/engines/skin_smoothing/gpu/context.h"
#include "module/engines/skin_smoothing/gpu/status.h"
#include "module/gpk/arguments.h"

namespace kob::skin_smoothing {
namespace {

// What one thread of the kernels covers.
struct thread_shape {
  // Measured in bytes of a row, which for NV12 luma is the same as pixels.
  int block_bytes;  // also the width of a stripe of columns
  int block_rows;
  int stripe_rows;
};

constexpr thread_shape nv12_threads = {32, 8, 32};
// Eight pixels wide, so that no pixel is split between two threads.
constexpr thread_shape rgb_threads = {8 * rgb_channels, 8, 8};

// The surfaces lie over the host pictures instead of owning memory, so those must outlive them.
// `width` counts elements of `format`: pixels for NV12, bytes for RGB.
int create_surfaces_over(QdDevice& device, const host_pictures_t& pictures, int width,
                         QdFormat format, gpk_surfaces_t& surfaces) {
  KOB_TRY_QD(device.CreateSurface2DUP(width, pictures.height, format, pictures.input,
                                      surfaces.pSurfIn.from(device)));
  KOB_TRY_QD(device.CreateSurface2DUP(width, pictures.height, format, pictures.output,
                                      surfaces.pSurfOut.from(device)));
  return QD_SUCCESS;
}

// The second surface has the sides swapped: 1920 columns by 1080 rows become 1080 by 1920.
int create_work_surfaces(QdDevice& device, int columns, int rows, gpk::handle<QdSurface2D>& upright,
                         gpk::handle<QdSurface2D>& transposed) {
  KOB_TRY_QD(device.CreateSurface2D(columns, rows, QD_FORMAT_WORDS, upright.from(device)));
  KOB_TRY_QD(device.CreateSurface2D(rows, columns, QD_FORMAT_WORDS, transposed.from(device)));
  return QD_SUCCESS;
}

int create_nv12_surfaces(QdDevice& device, const host_pictures_t& frames, gpk_surfaces_t& made) {
  KOB_PASS(create_surfaces_over(device, frames, frames.width, QD_FORMAT_NV12, made));
  KOB_PASS(
      create_work_surfaces(device, frames.width, frames.height, made.pSurfY16, made.pSurfY16T));
  // Chroma holds two interleaved values for every two columns, hence the even width, and has half
  // the rows. A frame of 641 x 481 gets 642 x 241 words.
  return create_work_surfaces(device, round_up(frames.width, 2),
                              divide_rounding_up(frames.height, 2), made.pSurfUV16,
                              made.pSurfUV16T);
}

int create_rgb_surfaces(QdDevice& device, const host_pictures_t& images, gpk_surfaces_t& made) {
  // One element per byte of the pitch, padding included, in the byte surfaces as well as in the
  // 16-bit ones.
  KOB_PASS(create_surfaces_over(device, images, images.row_bytes, QD_FORMAT_BYTES, made));
  return create_work_surfaces(device, images.row_bytes, images.height, made.pSurfRGB16,
                              made.pSurfRGB16T);
}

int gpk_context_create_surfaces(gpk_context_t& context, const host_pictures_t& pictures,
                                const skinsmoother_settings_t& settings) {
  QdDevice& device = *context.pQdDev;
  KOB_PASS(settings.kernel_set == kernel_set_t::nv12
               ? create_nv12_surfaces(device, pictures, context.surfaces)
               : create_rgb_surfaces(device, pictures, context.surfaces));
  // The scaler writes this surface and the GPU blender reads it; with neither, the map is used
  // from host memory alone. It lies over the memory of pSkinMap, which must therefore be allocated
  // already and be released later.
  if (settings.skinmap_method == skinmap_method_t::quarter_on_gpu ||
      settings.blend_method == blend_method_t::gpu) {
    KOB_TRY_QD(device.CreateSurface2DUP(pictures.width, pictures.height, QD_FORMAT_A8,
                                        context.pSkinMap.data.data(),
                                        context.surfaces.pSurfSkinMap.from(device)));
  }
  return QD_SUCCESS;
}

// All counts round up, so a partial block at the right or bottom edge gets a thread too. An NV12
// frame of 1920 x 1080 has 60 x 135 = 8100 blocks, 60 stripes of columns and 34 stripes of rows.
int gpk_context_create_thread_spaces(gpk_context_t& context, const host_pictures_t& pictures,
                                     kernel_set_t kernel_set) {
  const bool is_nv12 = kernel_set == kernel_set_t::nv12;
  const thread_shape shape = is_nv12 ? nv12_threads : rgb_threads;
  const int row_bytes = is_nv12 ? pictures.width : pictures.row_bytes;
  const int blockCols = divide_rounding_up(row_bytes, shape.block_bytes);
  const int blockRows = divide_rounding_up(pictures.height, shape.block_rows);
  const int stripes = divide_rounding_up(pictures.height, shape.stripe_rows);

  const auto create = [&device = *context.pQdDev](int columns, int rows, thread_space_t& space) {
    // Kept beside the grid because binding a kernel takes the number of threads, as the scaler
    // does below.
    space.threads = columns * rows;
    return device.CreateThreadSpace(columns, rows, space.grid.from(device));
  };
  gpk_thread_spaces_t& spaces = context.thread_spaces;
  KOB_TRY_QD(create(blockCols, blockRows, spaces.pTsBlocks));
  KOB_TRY_QD(create(blockCols, 1, spaces.pTsVertical));
  KOB_TRY_QD(create(1, stripes, spaces.pTsHorzFwd));
  // As many threads as the forward pass, but side by side instead of one below the other.
  KOB_TRY_QD(create(stripes, 1, spaces.pTsHorzBwd));
  return QD_SUCCESS;
}

// The steps are shares of the quarter surface, such that the skin map spans the quarter map on it.
QdStatus gpk_context_set_scaler_args(gpk_context_t& context, uint32_t quarter_pitch,
                                     int quarter_width) {
  const upscaling_unit_t& unit = context.upscaling;
  const auto cols = static_cast<float>(context.pSkinMap.cols);
  // The surface is as wide as the pitch, but the map fills only its first `quarter_width` columns.
  // For 1000 columns, a quarter width of 250 and a pitch of 256, the step is 1/1024, so the whole
  // row spans 1000/1024 = 250/256 of the surface. A picture under 4 pixels wide has a quarter
  // width of 0 and gets a step of 0 in place of a division by zero.
  const float deltaU = quarter_width > 0 ? 1 / (cols * quarter_pitch / quarter_width) : 0;
  // No such correction here, as the surface has exactly the rows of the quarter map.
  const float deltaV = 1 / static_cast<float>(context.pSkinMap.rows);
  return gpk::bind(*unit.pKernelScaler, context.thread_spaces.pTsBlocks.threads, unit.pSampler,
                   gpk::sampler_view{*context.pQdDev, *unit.pSurfSkinMapQuarter},
                   unit.pSurfSkinMapQuarter, context.surfaces.pSurfSkinMap, deltaU, deltaV);
}

// The block grid and the skin map surface must exist by now, since the scaler's arguments are
// bound here once and not again for each frame.
int gpk_context_enable_upscaling(gpk_context_t& context, int width, int height) {
  QdDevice& device = *context.pQdDev;
  upscaling_unit_t& unit = context.upscaling;
  KOB_TRY_QD(context.pQdDev.create_kernel("weightScaler", unit.pKernelScaler));
  KOB_TRY_QD(device.CreateSampler(QD_LINEAR_CLAMP, unit.pSampler.from(device)));

  // As wide as the pitch of a quarter map on the host, which then fills it row for row.
  uint32_t pitch = 0;
  // Required by the query, but only the pitch is used.
  uint32_t size = 0;
  KOB_TRY_QD(device.QuerySurfaceLayout(width / 4, height / 4, QD_FORMAT_A8, pitch, size));
  KOB_TRY_QD(device.CreateSurface2D(pitch, height / 4, QD_FORMAT_A8,
                                    unit.pSurfSkinMapQuarter.from(device)));
  KOB_TRY_QD(gpk_context_set_scaler_args(context, pitch, width / 4));
  return QD_SUCCESS;
}

int gpk_context_enable_lumbo(gpk_context_t& context, int width, int height) {
  QdDevice& device = *context.pQdDev;
  lumbo_unit_t& unit = context.lumbo;
  // NV12 takes 3 bytes for 2 pixels: 1920 x 1080 needs 3110400. Starting with a 64-bit factor
  // keeps the product from overflowing an int.
  KOB_TRY_MEMORY(unit.pLumboOutput.allocate(uint64_t{3} * width * height / 2));
  for (auto& surface : unit.pSurfLumbo) {
    KOB_TRY_QD(device.CreateSurface2D(width, height, QD_FORMAT_NV12, surface.from(device)));
  }
  KOB_TRY_QD(device.CreateLumbo(unit.pLumbo.from(device)));
  return QD_SUCCESS;
}

int gpk_context_prepare_surfaces(gpk_context_t& context, const host_pictures_t& pictures,
                                 const skinsmoother_settings_t& settings) {
  const int status = gpk_context_create_surfaces(context, pictures, settings);
  // Two messages for one failure: the inner one carries the status code, the outer one names the
  // step.
  return logged(logged(status, " err on creating surfaces (%d)"), "Failed to create surface\n");
}

int gpk_context_prepare_units(gpk_context_t& context, const host_pictures_t& pictures,
                              const skinsmoother_settings_t& settings) {
  // Comes before the units because the scaler is bound with the thread count of the block grid.
  KOB_PASS(logged(gpk_context_create_thread_spaces(context, pictures, settings.kernel_set),
                  "Failed to create thread space\n"));
  switch (settings.skinmap_method) {
    case skinmap_method_t::quarter_on_gpu:
      return logged(gpk_context_enable_upscaling(context, pictures.width, pictures.height),
                    "Failed to enable upscaling\n");
    case skinmap_method_t::lumbo:
      return logged(gpk_context_enable_lumbo(context, pictures.width, pictures.height),
                    "Failed to enable lumbo\n");
    // Other ways to obtain the skin map need no unit of their own.
    default: return QD_SUCCESS;
  }
}

}  // namespace

int gpk_context_prepare_size(gpk_context_t& context, const host_pictures_t& pictures,
                             const skinsmoother_settings_t& settings) {
  // The map comes first, as a surface may be laid over its memory. It is needed even without GPU
  // resources, because the host blends with it too.
  if (!packed_buffer_ensure(context.pSkinMap, pictures.height, pictures.width, map_channels,
                            context.pQdDev.get())) {
    return logged(out_of_memory, "Failed to create skinmap\n");
  }
  if (!settings.gpu_resources) return QD_SUCCESS;

  int status = gpk_context_prepare_surfaces(context, pictures, settings);
  if (status == QD_SUCCESS) status = gpk_context_prepare_units(context, pictures, settings);
  // Whatever was made before the failing step goes as well, the skin map included.
  if (status != QD_SUCCESS) gpk_context_release_size(context);
  return logged(status, "Failed to init skinmap, threadspace, detection\n");
}

// Goes from the users to what they use: the scaler, which is bound to surfaces, before the
// surfaces, and these before the skin map whose memory one of them lies over. Members that were
// not created are simply empty, so this also clears up after a failure halfway.
void gpk_context_release_size(gpk_context_t& context) {
  context.upscaling = {};
  context.lumbo = {};
  context.thread_spaces = {};
  context.surfaces = {};
  context.pSkinMap = {};
}

}  // namespace kob::skin_smoothing
