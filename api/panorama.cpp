/*
 * Puts a C interface over a panorama engine, with or without the GPU. Creation picks the engine
 * from the config and copies its overlap limits into the public part of the handle; new parameters
 * are later checked against that copy. The calls that work on frames test their pointers, then
 * that an engine is present, and pass the job on to it. They return status codes, except that
 * detection returns a count or a negative error.
 */
#include "kob/panorama.h"

#include "core/config.h"
#include "core/failure.h"
#include "module/engines/panorama/gpu/panorama_gpk.h"
#include "module/engines/panorama/panorama.h"

using namespace kob;
using namespace kob::panorama;

namespace {

// Serves both callers who ask for the default config and those who create a handle with a null
// one, so the two get the same engine.
constexpr kob_config default_config =
    make_default_config("KOB 1.0.1-0 - Panorama 1.2.0-OPT2.0", gpu_path::offered);

// How far the overlap may be set from its default, in percent of the frame.
constexpr int overlap_latitude = 20;

// What a handle really points to. Callers see the base part and the engine stays out of their
// sight, so a handle must come from kob_panorama_create for the cast in record_of to hold.
struct kob_panorama_internal_t : kob_panorama {
  owned<panorama_t> panorama;
};

auto* record_of(kob_panorama* handle) { return static_cast<kob_panorama_internal_t*>(handle); }

// Relies on the valid directions lying between PANO_DIR_RIGHT and PANO_DIR_UP in the enum. It is
// applied to what callers pass in and to what the engine detects.
kob_panorama_direction normalised(kob_panorama_direction direction) {
  return direction >= PANO_DIR_RIGHT && direction <= PANO_DIR_UP ? direction : PANO_DIR_UNKNOWN;
}

kob_err check_status(const kob_panorama_internal_t* self) {
  return self->panorama ? kob_success : kob_err_invalid_status;
}

// Both bounds are themselves allowed. They are read from the handle, so update_public_info must
// have filled them in.
kob_err check_parameters(const kob_panorama* self, const kob_panorama_parameters* parameters) {
  const bool supported = parameters->overlap_percent >= self->min_overlap_percent &&
                         parameters->overlap_percent <= self->max_overlap_percent;
  return supported ? kob_success : kob_err_not_supported;
}

kob_err create_panorama_engine(const kob_config& config, owned<panorama_t>* engine) {
  KOB_CHECK(is_config_supported(config), kob_err_not_supported);
  switch (config.acceleration.enable_gpu) {
    case kob_false: *engine = make_owned<panorama_t>(); break;
    case kob_true: *engine = make_owned<panorama_gpk_t>(); break;
    // Any other value leaves the engine empty and still succeeds; update_public_info and
    // check_status allow for such a handle.
    default: return kob_success;
  }
  // A null engine means that the allocation failed, so this is tested before the engine is asked
  // how its construction went.
  const kob_err result = *engine ? (*engine)->construction_status() : kob_err_nomem;
  KOB_CHECK(result == kob_success, result);
  return kob_success;
}

void update_public_info(kob_panorama_internal_t& self, const kob_config& config) {
  self.version = config.version;
  if (!self.panorama) return;
  const panorama_param_t param = self.panorama->get_parameters();
  self.max_num_images = param.max_num_images;
  self.default_overlap_percent = param.overlap_percent;
  const overlap_range joined = self.panorama->overlap_limits();
  // The engine's own limits cut the latitude short. With a default of 30 and engine limits of 15
  // and 60, the range is max(10, 15) to min(50, 60), so 15 to 50.
  self.min_overlap_percent = std::max(param.overlap_percent - overlap_latitude, joined.min_percent);
  self.max_overlap_percent = std::min(param.overlap_percent + overlap_latitude, joined.max_percent);
}

}  // namespace

kob_err kob_panorama_get_default_config(kob_config* config) {
  return copy_config(default_config, config);
}

kob_err kob_panorama_create(const kob_config* config, kob_panorama** handle) try {
  KOB_CHECK_ARG(handle);
  *handle = nullptr;
  // Owns the record until release() below, so an early return frees it along with an engine
  // already made, and the caller's pointer stays null.
  auto self = make_owned<kob_panorama_internal_t>();
  KOB_TRY_ALLOC(self,
                "self = (kob_panorama_internal_t*)kob_calloc(1, sizeof(kob_panorama_internal_t))");
  const kob_config& kob_pano_config = config ? *config : default_config;
  kob_log_set_externals_from_config(&kob_pano_config);
  KOB_TRY(create_panorama_engine(kob_pano_config, &self->panorama));
  update_public_info(*self, kob_pano_config);
  *handle = self.release();
  return kob_success;
}
// Has to supply the handlers that the function try block needs, so it must directly follow the
// closing brace.
KOB_BARRIER

kob_err kob_panorama_destroy(kob_panorama* handle) {
  destroy_owned(record_of(handle));
  return kob_success;
}

kob_err kob_panorama_set_parameters(kob_panorama* handle,
                                    const kob_panorama_parameters* parameters) try {
  KOB_CHECK_ARG(handle && parameters);
  auto* self = record_of(handle);
  KOB_TRY(check_status(self));
  KOB_TRY(check_parameters(self, parameters), "check_parameters(self, kob_params)");
  // Starts from the current parameters, so that fields which the public struct lacks keep their
  // values.
  panorama_param_t param = self->panorama->get_parameters();
  param.overlap_percent = parameters->overlap_percent;
  param.direction = normalised(parameters->direction);
  KOB_TRY(self->panorama->set_parameters(param), "self->panorama->set_parameters(&param)");
  return kob_success;
}
KOB_BARRIER

kob_err kob_panorama_get_parameters(kob_panorama* handle, kob_panorama_parameters* parameters) try {
  KOB_CHECK_ARG(handle && parameters);
  auto* self = record_of(handle);
  KOB_TRY(check_status(self));
  const panorama_param_t param = self->panorama->get_parameters();
  *parameters = {param.overlap_percent, param.direction};
  return kob_success;
}
KOB_BARRIER

int32_t kob_panorama_detect_frame_to_stitch(kob_panorama* handle, const kob_image* preview,
                                            kob_point* offset,
                                            kob_panorama_direction* direction) try {
  KOB_CHECK_ARG(handle && preview && offset && direction);
  auto* self = record_of(handle);
  KOB_TRY(check_status(self));
  const int32_t count = self->panorama->detect_frame_to_stitch(*preview, *offset, *direction);
  *direction = normalised(*direction);
  // A negative count is an error from the engine and is returned unchanged; zero is a valid
  // result.
  KOB_CHECK(count >= 0, count);
  return count;
}
KOB_BARRIER

kob_err kob_panorama_stitch_one_image(kob_panorama* handle, const kob_image* input_image,
                                      const kob_point* offset) try {
  KOB_CHECK_ARG(handle && input_image);
  auto* self = record_of(handle);
  KOB_TRY(check_status(self));
  KOB_TRY(self->panorama->stitch_one_image(*input_image, offset),
          "self->panorama->stitch_one_image(input_image, offset)");
  return kob_success;
}
KOB_BARRIER

kob_err kob_panorama_run(kob_panorama* handle, kob_image* output_image) try {
  KOB_CHECK_ARG(handle && output_image);
  auto* self = record_of(handle);
  KOB_TRY(check_status(self));
  KOB_TRY(self->panorama->run(*output_image), "self->panorama->run(output_image)");
  return kob_success;
}
KOB_BARRIER

kob_err kob_panorama_reset(kob_panorama* handle) try {
  KOB_CHECK_ARG(handle);
  auto* self = record_of(handle);
  KOB_TRY(check_status(self));
  KOB_TRY(self->panorama->reset());
  return kob_success;
}
KOB_BARRIER
