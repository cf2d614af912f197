// Which form of each stage the pipelines run. The defaults are the GPU's all the way.
#pragma once

#include <cstdint>

namespace kob::skin_smoothing {

enum class kernel_set_t : int32_t { nv12, rgb };

// An RGB image knows only quarter_on_gpu, and takes any other as `half`.
enum class skinmap_method_t : int32_t {
  full,
  half,
  quarter,
  quarter_on_gpu,  // enlarged by a kernel
  lumbo,
  none,  // the map keeps its content
};

enum class smoothing_method_t : int32_t { cpu, gpu, none };
enum class blend_method_t : int32_t { cpu, gpu };

enum class blend_mode_t : int32_t {
  show_map,  // in place of an NV12 frame
  none,      // smooths skin and all else alike
  by_map,
};

struct skinsmoother_settings_t {
  kernel_set_t kernel_set = kernel_set_t::rgb;
  skinmap_method_t skinmap_method = skinmap_method_t::quarter_on_gpu;
  smoothing_method_t smoothing_method = smoothing_method_t::gpu;
  blend_method_t blend_method = blend_method_t::gpu;
  blend_mode_t blend_mode = blend_mode_t::by_map;
  bool gpu_resources = true;  // whether the context has more than its device and the skin map
  bool kernels_loaded = false;

  // Whether a stage is chosen that would have nothing to work on.
  bool lacks_resources() const {
    return !gpu_resources &&
           (skinmap_method == skinmap_method_t::quarter_on_gpu ||
            skinmap_method == skinmap_method_t::lumbo ||
            smoothing_method == smoothing_method_t::gpu || blend_method == blend_method_t::gpu);
  }
};

}  // namespace kob::skin_smoothing
