/*
 * Smooths a whole picture on the GPU and keeps kernels and buffers from one run to the next. run
 * checks the arguments, picks the path for the format, and on that path the kernel set comes
 * first, then buffers of the right size, then copy in, pipeline and copy out. The settings record
 * which kernel set is loaded, and the sizes stored in the input buffers tell whether the context
 * fits the next picture. Any failure goes back through run, which drops everything tied to a size,
 * so a half-prepared context is not taken for a ready one.
 */
#include "module/engines/skin_smoothing/gpu/skin_smoothing_gpk.h"

#include "core/arithmetic.h"
#include "core/failure.h"
#include "module/engines/skin_smoothing/filter/surroundings.h"
#include "module/engines/skin_smoothing/gpu/picture_copies.h"
#include "module/engines/skin_smoothing/gpu/pipelines.h"

namespace kob::skin_smoothing {
namespace {

// To the log, the steps of a run are the run itself.
constexpr const char* run_function = "skin_smoothing_gpk_t::run";

}  // namespace

// A constructor has no result to return, so a failed start shows only in the log and in
// is_valid(), which turns false once gpkObj is emptied. Call run only while is_valid() holds,
// because it dereferences gpkObj.
skin_smoothing_gpk_t::skin_smoothing_gpk_t(const skinsmoother_settings_t& settings)
    : settings_(settings) {
  constexpr const char* log_function = "skin_smoothing_gpk_t::skin_smoothing_gpk_t";
  const int status = gpk_context_init(gpkObj.emplace());
  if (status == QD_SUCCESS) return;

  gpkObj.reset();
  const kob_err code = status == kob_err_not_supported ? status : kob_err_general;
  KOB_LOG_FAILURE(code, "");
  kob_log_debug("error:(%d:%s) @ %s():%d", code, kob_err_to_string(code), log_function, __LINE__);
}

kob_err skin_smoothing_gpk_t::run(const kob_image& input_image, int32_t num_rois,
                                  const kob_rect* /*rois*/, const kob_image& result_image) {
  const kob_err result = check_and_smooth(input_image, num_rois, result_image);
  // This covers refused arguments too, so the next good run has to prepare its buffers again. The
  // caller gets the first failure, even if the clean-up fails as well.
  if (result != kob_success) free_gpk_context();
  return result;
}

kob_err skin_smoothing_gpk_t::check_and_smooth(const kob_image& input_image, int32_t num_rois,
                                               const kob_image& result_image) {
  constexpr const char* log_function = run_function;
  KOB_CHECK_ARG(num_rois >= 0);
  KOB_CHECK_ARG(is_sound_pair(input_image, result_image));
  // Strength 0 leaves before the format switch, so it needs neither kernels nor buffers and does
  // not disturb those already held.
  if (get_parameters().strength == 0) return copy_unchanged(input_image, result_image);
  switch (input_image.format) {
    case kob_image_format_nv12: return smooth_preview(input_image, result_image);
    case kob_image_format_rgba32: return smooth_image(input_image, result_image);
    default: return KOB_LOG_FAILURE(kob_err_not_supported, "");
  }
}

kob_err skin_smoothing_gpk_t::smooth_preview(const kob_image& input_image,
                                             const kob_image& result_image) {
  constexpr const char* log_function = run_function;
  KOB_CHECK(ensure_kernel_set(kernel_set_t::nv12), kob_err_general);
  if (input_image.width != preview_input.width || input_image.height != preview_input.height) {
    // The old size must go first: the surfaces lie over the present buffers, which the prepare
    // step may replace. Freeing also empties the buffers of the other format.
    KOB_CHECK(free_gpk_context() == kob_success, kob_err_general);
    KOB_TRY(prepare_gpk_context_with_size_preview(input_image.width, input_image.height),
            "this->prepare_gpk_context_with_size_preview(input_image->width, input_image->height)");
  }
  // The input is fully copied before anything is written to the result, which is what lets the two
  // pictures share their pixels.
  copy_nv12_to_buffer(held_nv12_view_of(input_image), preview_input);
  const kob_err result =
      skinsmoother_run_preview(preview_input, get_parameters().strength, /*half_resolution=*/false,
                               preview_output, *gpkObj, settings_);
  KOB_CHECK(result == kob_success, result);
  // Shared pixels already hold the edges. Otherwise this must come before the copy below, since
  // for an odd width it writes the whole input into the result, and the smoothed pixels then have
  // to land on top.
  if (!share_pixels(input_image, result_image)) pass_edges_through(input_image, result_image);
  copy_buffer_to_nv12(preview_output, nv12_view_of(result_image));
  return kob_success;
}

// As on the CPU, the chroma that the layout leaves out passes through as it is: the half pair that
// ends each row of an odd width, and the row of an odd height.
void skin_smoothing_gpk_t::pass_edges_through(const kob_image& input_image,
                                              const kob_image& result_image) {
  if (is_even(input_image.width)) {
    copy_plane(odd_chroma_row(input_image), odd_chroma_row(result_image));
  } else {
    copy_surroundings(input_image, /*window=*/{}, result_image);  // the odd row among the rest
  }
}

kob_err skin_smoothing_gpk_t::smooth_image(const kob_image& input_image,
                                           const kob_image& result_image) {
  constexpr const char* log_function = run_function;
  KOB_CHECK(ensure_kernel_set(kernel_set_t::rgb), kob_err_general);
  if (input_image.width != image_input.cols || input_image.height != image_input.rows) {
    KOB_CHECK(free_gpk_context() == kob_success, kob_err_general);
    KOB_TRY(prepare_gpk_context_with_size_image(input_image.width, input_image.height),
            "this->prepare_gpk_context_with_size_image(input_image->width, input_image->height)");
  }
  // The pipeline works on three channels, so the fourth is left out here and the pictures are
  // converted on both sides of the run.
  copy_rgba32_to_rgb24(rgba32_view_of(input_image), image_input);
  const kob_err result = skinsmoother_run_image(image_input, get_parameters().strength,
                                                image_output, *gpkObj, settings_);
  KOB_CHECK(result == kob_success, result);
  copy_rgb24_to_rgba32(image_output, rgba32_view_of(result_image));
  return kob_success;
}

// Only one set is held at a time, so pictures that alternate between nv12 and rgba32 rebuild the
// kernels on each change.
bool skin_smoothing_gpk_t::ensure_kernel_set(kernel_set_t wanted) {
  if (settings_.kernels_loaded && settings_.kernel_set == wanted) return true;
  gpk_context_release_kernels(*gpkObj);
  // Set before the kernels are created, because gpk_context_create_kernels receives the settings.
  // If creation fails, kernels_loaded stays false and the next call tries again, although
  // kernel_set already matches.
  settings_.kernel_set = wanted;
  settings_.kernels_loaded = gpk_context_create_kernels(*gpkObj, settings_) == QD_SUCCESS;
  return settings_.kernels_loaded;
}

// A failure part of the way leaves preview_input with the new size but no finished context. The
// release in run is what stops the next picture of that size from skipping this step.
kob_err skin_smoothing_gpk_t::prepare_gpk_context_with_size_preview(int width, int height) {
  for (nv12_buffer_t* frame : {&preview_input, &preview_output}) {
    KOB_CHECK(nv12_buffer_ensure(*frame, width, height, gpkObj->pQdDev.get()), kob_err_nomem);
  }
  // Both buffers were just ensured with the same width and height, so the input's pitch serves for
  // the two. The context receives bare pointers, so the buffers must stay in place until
  // gpk_context_release_size.
  const host_pictures_t frames = {width, height, preview_input.pitch, preview_input.data.data(),
                                  preview_output.data.data()};
  KOB_CHECK(gpk_context_prepare_size(*gpkObj, frames, settings_) == QD_SUCCESS, kob_err_nomem);
  return kob_success;
}

kob_err skin_smoothing_gpk_t::prepare_gpk_context_with_size_image(int width, int height) {
  for (packed_buffer_t* image : {&image_input, &image_output}) {
    // Rows come before columns here, the reverse of the nv12 call.
    KOB_CHECK(packed_buffer_ensure(*image, height, width, rgb_channels, gpkObj->pQdDev.get()),
              kob_err_nomem);
  }
  const host_pictures_t images = {width, height, image_input.pitch, image_input.data.data(),
                                  image_output.data.data()};
  KOB_CHECK(gpk_context_prepare_size(*gpkObj, images, settings_) == QD_SUCCESS, kob_err_nomem);
  return kob_success;
}

kob_err skin_smoothing_gpk_t::free_gpk_context() {
  // The surfaces go before the memory beneath them. Emptying the buffers first would leave the
  // context pointing at freed pixels.
  gpk_context_release_size(*gpkObj);
  preview_input = {};
  preview_output = {};
  image_input = {};
  image_output = {};

  const kob_err result = renew_task();
  if (result != kob_success) {
    kob_log_error("Critical error in free_gpk_context");
    settings_.kernels_loaded = false;  // the next run makes a task with its kernels
  }
  return result;
}

// Replaces the one task that all kernels are run through. The kernels themselves are kept, so
// after a change of size they need not be built again.
kob_err skin_smoothing_gpk_t::renew_task() {
  constexpr const char* log_function = "skin_smoothing_gpk_t::free_gpk_context";
  QdDevice& device = *gpkObj->pQdDev;
  KOB_ASSERT(device.CreateTask(gpkObj->pTaskSmoother.from(device)) == QD_SUCCESS,
             "QD_SUCCESS == gpkObj->pQdDev->CreateTask(gpkObj->pTaskSmoother)");
  return kob_success;
}

}  // namespace kob::skin_smoothing
