#include "kob/blink_detection.h"

#include "api/face_feature_family.h"
#include "module/engines/face_features/expression/blink_detection_core.h"

using namespace kob;
using namespace kob::face_features;

namespace {

constexpr kob_config default_config =
    make_default_config("KOB 1.0.1-0 - Blink Detection 1.4.2-OPT1.0");

struct kob_blink_detection_internal_t : kob_blink_detection {
  explicit kob_blink_detection_internal_t(const kob_version& v)
      : kob_blink_detection{v, blink_detection_core::default_threshold, reserved_value} {}
  static owned<blink_detection_core> make_core() { return make_owned<blink_detection_core>(); }
  auto& core() { return bd_core; }

  owned<blink_detection_core> bd_core;
  kob_blink_detection_parameters parameters = {default_threshold};
};

auto* record_of(kob_blink_detection* handle) {
  return static_cast<kob_blink_detection_internal_t*>(handle);
}

}  // namespace

kob_err kob_blink_detection_get_default_config(kob_config* out) {
  return copy_config(default_config, out);
}

kob_err kob_blink_detection_create(const kob_config* config, kob_blink_detection** out) try {
  const create_texts texts = {
      .function = __func__,
      .record_context =
          "from self = (kob_blink_detection_internal_t *)kob_calloc(1, "
          "sizeof(kob_blink_detection_internal_t))",
      .core_function = "create_blink_detector",
      .core_allocation_context = "from *bd_core = blink_detection_core_create(config)",
      .core_context = "from create_blink_detector(self_config, &self->bd_core)"};
  return create_handle<kob_blink_detection_internal_t>(config ? *config : default_config, texts,
                                                       out);
}
KOB_BARRIER

void kob_blink_detection_destroy(kob_blink_detection* handle) { destroy_owned(record_of(handle)); }

kob_err kob_blink_detection_set_parameters(kob_blink_detection* handle,
                                           const kob_blink_detection_parameters* params) {
  KOB_CHECK_ARG(handle && params && params->threshold > 0 && params->threshold < max_score);
  record_of(handle)->parameters = *params;
  return kob_success;
}

kob_err kob_blink_detection_get_parameters(kob_blink_detection* handle,
                                           kob_blink_detection_parameters* out) {
  KOB_CHECK_ARG(handle && out);
  *out = record_of(handle)->parameters;
  return kob_success;
}

kob_err kob_blink_detection_reset(kob_blink_detection* handle) {
  KOB_CHECK_ARG(handle);
  return kob_success;
}

kob_err kob_blink_detection_run(kob_blink_detection* handle, const kob_image* image,
                                const kob_point* left_eye, const kob_point* right_eye,
                                kob_blink_detection_result* result) try {
  auto* self = record_of(handle);
  KOB_CHECK_ARG(self && image && left_eye && right_eye && result);
  owned_image gray_image_buffer;
  plane<const uint8_t> luma;
  KOB_TRY(fetch_luma(*image, luma, gray_image_buffer),
          "kob_image_sample_gray(&gray_image_buffer, image, 1)");
  blink_detection_core::scores scores{};
  KOB_TRY(
      self->bd_core->run(luma, {*left_eye, *right_eye}, scores),
      "blink_detection_core_run(self->bd_core, gray_image, left_eye, right_eye, BlinkD_OP_Avg5)");
  const int32_t threshold = self->parameters.threshold;
  *result = {scores.left, scores.left > threshold, scores.right, scores.right > threshold};
  return kob_success;
}
KOB_BARRIER
