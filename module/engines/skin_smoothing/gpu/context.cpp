// The context's first two layers: the device and the kernel set.
#include "module/engines/skin_smoothing/gpu/context.h"

#include "embedded/skin_smoother_program.h"
#include "module/engines/skin_smoothing/gpu/status.h"

namespace kob::skin_smoothing {
namespace {

constexpr uint32_t oldest_runtime_version = 400;

// A pointer to member, so that one constant table can fill the slots of any kernel set.
struct named_kernel {
  gpk::handle<QdKernel> gpk_kernels_t::*slot;
  const char* name;
};

// Here one kernel runs both vertical directions, while the RGB set has one for each. The
// horizontal and blender slots are shared by both sets under different kernel names.
constexpr named_kernel nv12_kernels[] = {
    {&gpk_kernels_t::pKernelHorzFwd, "skinSmoothHorizontalFwd_Fixed_Stripe_Transpose"},
    {&gpk_kernels_t::pKernelHorzBwd, "skinSmoothHorizontalBwd_Fixed_Stripe_Transpose"},
    {&gpk_kernels_t::pKernelVertFwdBwd, "skinSmoothing_verticalFwdBwd"},
    {&gpk_kernels_t::pKernelBlender, "skinBlender"}};

constexpr named_kernel rgb_kernels[] = {
    {&gpk_kernels_t::pKernelVertFwdRGB, "skinSmoothVerticalFwd_Fixed_Stripe_Transpose_RGB"},
    {&gpk_kernels_t::pKernelVertBwdRGB, "skinSmoothVerticalBwd_Fixed_Stripe_Transpose_RGB"},
    {&gpk_kernels_t::pKernelHorzFwd, "skinSmoothHorizontalFwd_Fixed_Stripe_Transpose_RGB"},
    {&gpk_kernels_t::pKernelHorzBwd, "skinSmoothHorizontalBwd_Fixed_Stripe_Transpose_RGB"},
    {&gpk_kernels_t::pKernelBlender, "skinBlender_RGB"}};

int gpk_context_create_device(gpk::device& device) {
  KOB_PASS(logged(device.load_runtime(), "gpk DLL loading failed(%d).\n"));
  uint32_t version = 0;
  KOB_TRY_QD(device.create(version));
  // Version 400 itself passes; 399 has its runtime unloaded again and is refused.
  if (version >= oldest_runtime_version) return QD_SUCCESS;

  device.unload_runtime();
  kob_log_error("The runtime API version(%d) is later than runtime DLL version(%d) at %s:%d.\n",
                oldest_runtime_version, version, gpk_source, __LINE__);
  return kob_err_not_supported;
}

// A failed query logs a frequency of 0, and its status ends gpk_context_init() before the program
// is loaded.
int gpk_context_log_gpu_frequency(QdDevice& device) {
  uint32_t frequency = 0;
  uint32_t size = sizeof frequency;
  const QdStatus status = device.QueryCapability(QD_CAPABILITY_FREQUENCY_MHZ, size, &frequency);
  kob_log_warning("Current GPU Frequency: %u MHz\n", frequency);
  return status;
}

int gpk_context_load_program(gpk::device& device) {
  KOB_TRY_QD(device.load_program(embedded::skin_smoother_program()));
  return QD_SUCCESS;
}

int gpk_context_create_kernel_set(const gpk::device& device,
                                  const skinsmoother_settings_t& settings, gpk_kernels_t& kernels) {
  std::span<const named_kernel> set = rgb_kernels;
  if (settings.kernel_set == kernel_set_t::nv12) set = nv12_kernels;
  const bool blends = settings.blend_method == blend_method_t::gpu;
  for (const auto& [slot, name] : set) {
    // When the host blends, the slot stays empty, so the GPU blend stages must not run with such
    // settings.
    if (slot == &gpk_kernels_t::pKernelBlender && !blends) continue;
    KOB_TRY_QD(device.create_kernel(name, kernels.*slot));
  }
  return QD_SUCCESS;
}

}  // namespace

// Each step needs the one before: the frequency is asked of the created device, and the program is
// loaded into it.
int gpk_context_init(gpk_context_t& context) {
  KOB_PASS(logged(gpk_context_create_device(context.pQdDev), "Failed to create device\n"));
  KOB_PASS(logged(gpk_context_log_gpu_frequency(*context.pQdDev), "Failed to print GPU Freq\n"));
  return logged(gpk_context_load_program(context.pQdDev), "Failed to load program\n");
}

int gpk_context_create_kernels(gpk_context_t& context, const skinsmoother_settings_t& settings) {
  // An engine that works on the host alone has no queue, task or kernels, and that counts as
  // success.
  if (!settings.gpu_resources) return QD_SUCCESS;
  const gpk::device& device = context.pQdDev;
  // Built in locals and moved into the context after the last step that can fail. An early return
  // destroys them, so the context is not left with half a kernel set. The queue is a plain pointer
  // and goes straight to the context.
  gpk::handle<QdTask> task;
  gpk_kernels_t kernels;
  KOB_TRY_QD(device->CreateQueue(context.pQueue));
  KOB_TRY_QD(device->CreateTask(task.from(*device)));
  KOB_PASS(logged(gpk_context_create_kernel_set(device, settings, kernels),
                  "Failed to create kernel\n"));
  context.pTaskSmoother = std::move(task);
  context.kernels = std::move(kernels);
  return QD_SUCCESS;
}

// The queue, the device and its program stay, so another kernel set can be created without loading
// the program again.
void gpk_context_release_kernels(gpk_context_t& context) {
  context.kernels = {};
  context.pTaskSmoother.reset();
}

}  // namespace kob::skin_smoothing
