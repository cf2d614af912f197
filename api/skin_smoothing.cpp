/*
 * Puts a C interface over a skin smoothing engine. Creation chooses the plain or the GPU engine,
 * stores it in the record behind the handle and publishes the greatest strength there. The other
 * calls check their arguments, reach the engine through engine_of and hand the work over. The
 * strength lives in the engine, not in the handle.
 */
#include "kob/skin_smoothing.h"

#include "core/config.h"
#include "core/failure.h"
#include "module/engines/skin_smoothing/gpu/skin_smoothing_gpk.h"
#include "module/engines/skin_smoothing/skin_smoothing.h"

using namespace kob;
using skin_smoothing::skin_smoothing_gpk_t;
using skin_smoothing::skin_smoothing_param_t;
using skin_smoothing::skin_smoothing_t;

namespace {

constexpr kob_config default_config =
    make_default_config("KOB 1.0.1-0 - Skin Smoothing 1.0.0-OPT2.0", gpu_path::offered);
// Copied into the handle at creation; kob_skin_smoothing_set_parameters compares with that copy.
constexpr int32_t max_strength = 10;

struct kob_skin_smoothing_internal_t : kob_skin_smoothing {
  owned<skin_smoothing_t> skin_smoothing;
};

auto* record_of(kob_skin_smoothing* handle) {
  return static_cast<kob_skin_smoothing_internal_t*>(handle);
}

// Dereferences without a test: the handle must not be null, and it has an engine because creation
// fails without one. A const handle still gives a mutable engine, since constness does not pass
// through the owning pointer.
skin_smoothing_t& engine_of(const kob_skin_smoothing* handle) {
  return *static_cast<const kob_skin_smoothing_internal_t*>(handle)->skin_smoothing;
}

kob_err create_skin_smoothing(const kob_config& config, owned<skin_smoothing_t>& engine) {
  if (!is_config_supported(config)) {
    kob_log_error("KOB Failure: Not supported");
    return KOB_LOG_FAILURE(kob_err_not_supported, "");
  }
  // The GPU engine needs both flags. A config that enables the GPU but does not have gpu_supported
  // at 1 gets the plain engine rather than an error.
  if (config.gpu_supported == 1 && config.acceleration.enable_gpu == kob_true) {
    KOB_TRY_ALLOC(engine = make_owned<skin_smoothing_gpk_t>(),
                  "*skin_smoothing = new skin_smoothing_gpk_t(config)");
  } else {
    KOB_TRY_ALLOC(engine = make_owned<skin_smoothing_t>(),
                  "*skin_smoothing = new skin_smoothing_t(config)");
  }
  // An engine can be allocated and yet be unusable. The error makes kob_skin_smoothing_create
  // return early, which frees the record and this engine with it.
  KOB_CHECK(engine->is_valid(), kob_err_not_supported);
  return kob_success;
}

}  // namespace

kob_err kob_skin_smoothing_get_default_config(kob_config* config) {
  return copy_config(default_config, config);
}

kob_err kob_skin_smoothing_create(const kob_config* config, kob_skin_smoothing** handle) try {
  KOB_CHECK_ARG(handle);
  *handle = nullptr;
  auto self = make_owned<kob_skin_smoothing_internal_t>();
  KOB_TRY_ALLOC(self,
                "self = (kob_skin_smoothing_internal_t*)kob_calloc(1, "
                "sizeof(kob_skin_smoothing_internal_t))");
  // A null config stands for the default one. The reference avoids a copy and is not kept after
  // this call.
  const kob_config& engine_config = config ? *config : default_config;
  kob_log_set_externals_from_config(&engine_config);
  KOB_TRY(create_skin_smoothing(engine_config, self->skin_smoothing),
          "create_skin_smoothing(engine_config, &self->skin_smoothing)");
  self->version = engine_config.version;
  self->max_strength = max_strength;
  *handle = self.release();
  return kob_success;
}
KOB_BARRIER

void kob_skin_smoothing_destroy(kob_skin_smoothing* handle) { destroy_owned(record_of(handle)); }

kob_err kob_skin_smoothing_reset(kob_skin_smoothing* handle) try {
  KOB_CHECK_ARG(handle);
  KOB_TRY(engine_of(handle).reset(), "self->skin_smoothing->reset()");
  return kob_success;
}
KOB_BARRIER

kob_err kob_skin_smoothing_set_parameters(kob_skin_smoothing* handle,
                                          const kob_skin_smoothing_parameters* parameters) {
  KOB_CHECK_ARG(handle && parameters);
  // Both ends are valid: with a maximum of 10, strengths 0 and 10 pass while -1 and 11 are
  // refused, and the engine keeps its old strength.
  KOB_CHECK_ARG(parameters->strength >= 0 && parameters->strength <= handle->max_strength);
  // Reads the whole record first, so that setting the strength leaves the engine's other
  // parameters alone.
  skin_smoothing_param_t record = engine_of(handle).get_parameters();
  record.strength = parameters->strength;
  engine_of(handle).set_parameters(record);
  return kob_success;
}

kob_err kob_skin_smoothing_get_parameters(const kob_skin_smoothing* handle,
                                          kob_skin_smoothing_parameters* parameters) {
  KOB_CHECK_ARG(handle && parameters);
  parameters->strength = engine_of(handle).get_parameters().strength;
  return kob_success;
}

kob_err kob_skin_smoothing_run(kob_skin_smoothing* handle, const kob_image* input_image,
                               int32_t num_rois, const kob_rect* rois,
                               kob_image* result_image) try {
  // The regions and their count must be given together or not at all: 0 with null passes, as does
  // 3 with an array, but 0 with an array or 3 with null is refused.
  KOB_CHECK_ARG(handle && input_image && result_image && (num_rois == 0) == (rois == nullptr));
  KOB_TRY(engine_of(handle).run(*input_image, num_rois, rois, *result_image),
          "self->skin_smoothing->run(input_image, num_rois, rois, result_image)");
  return kob_success;
}
KOB_BARRIER
