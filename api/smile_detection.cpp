/*
 * Puts a C interface over a smile detector that scores a face from its grey pixels and two eye
 * points. Both run functions fetch the luma and call judge, which compares the score with the
 * handle's threshold. The preview function also keeps its buffer in the handle and can pass the
 * verdict through a history kept by tracking id. That shared state means preview calls on one
 * handle must not overlap.
 */
#include "kob/smile_detection.h"

#include "api/face_feature_family.h"
#include "module/engines/face_features/expression/smile_detection_core.h"
#include "module/engines/face_features/expression/smile_history.h"

using namespace kob;
using namespace kob::face_features;

namespace {

constexpr kob_config default_config =
    make_default_config("KOB 1.0.1-0 - Smile Detection 1.8.2-OPT2.0");

struct kob_smile_detection_internal_t : kob_smile_detection {
  // Fills the public base in the order of its fields, so a change to that struct has to be matched
  // here.
  explicit kob_smile_detection_internal_t(const kob_version& v)
      : kob_smile_detection{v, smile_detection_core::default_threshold, reserved_value} {}
  static owned<smile_detection_core> make_core() { return make_owned<smile_detection_core>(); }
  auto& core() { return sd_core; }

  // A score equal to the threshold counts as a smile: with a threshold of 50, a score of 50 smiles
  // and 49 does not.
  kob_smile_detection_result judge(plane<const uint8_t> luma, const point_pair& eyes) const {
    const int32_t score = sd_core->run(luma, eyes);
    return {score, score >= parameters.threshold};
  }

  kob_smile_detection_parameters parameters = {default_threshold};
  owned<smile_detection_core> sd_core;
  owned_image preview_image_buffer;
  smile_history history;
};

auto* record_of(kob_smile_detection* handle) {
  return static_cast<kob_smile_detection_internal_t*>(handle);
}

// The plane is a view and owns no pixels. They may lie in the image or in the buffer, so both must
// outlive the use of the plane.
kob_err convert_to_gray_or_use_as_is(const kob_image* image, plane<const uint8_t>* gray_image,
                                     owned_image* buffer) {
  KOB_TRY(fetch_luma(*image, *gray_image, *buffer), "kob_image_sample_gray(dst_buffer, src, 1)");
  return kob_success;
}

}  // namespace

kob_err kob_smile_detection_get_default_config(kob_config* out) {
  return copy_config(default_config, out);
}

kob_err kob_smile_detection_create(const kob_config* config, kob_smile_detection** out) try {
  // Built here because __func__ names the function it stands in; within create_handle it would
  // give the name of the template instead.
  const create_texts texts = {
      .function = __func__,
      .record_context =
          "from self = (kob_smile_detection_internal_t*)kob_calloc(1, "
          "sizeof(kob_smile_detection_internal_t))",
      .core_function = "create_smile_detection_core",
      .core_allocation_context = "from *sd_core = smile_detection_core_create(config)",
      .core_context = "from create_smile_detection_core(self_config, &self->sd_core)"};
  return create_handle<kob_smile_detection_internal_t>(config ? *config : default_config, texts,
                                                       out);
}
KOB_BARRIER

void kob_smile_detection_destroy(kob_smile_detection* handle) { destroy_owned(record_of(handle)); }

kob_err kob_smile_detection_set_parameters(kob_smile_detection* handle,
                                           const kob_smile_detection_parameters* params) {
  // Zero is refused along with negative thresholds. The history is left as it is, so verdicts
  // reached under the old threshold stay in it.
  KOB_CHECK_ARG(handle && params && params->threshold > 0);
  record_of(handle)->parameters = *params;
  return kob_success;
}

kob_err kob_smile_detection_get_parameters(kob_smile_detection* handle,
                                           kob_smile_detection_parameters* out) {
  KOB_CHECK_ARG(handle && out);
  *out = record_of(handle)->parameters;
  return kob_success;
}

kob_err kob_smile_detection_reset(kob_smile_detection* handle) {
  KOB_CHECK_ARG(handle);
  // Forgets the tracked faces but keeps the threshold and the preview buffer.
  record_of(handle)->history = {};
  return kob_success;
}

kob_err kob_smile_detection_run_in_image(kob_smile_detection* handle, const kob_image* image,
                                         const kob_point* left_eye, const kob_point* right_eye,
                                         kob_smile_detection_result* result) try {
  auto* self = record_of(handle);
  // Testing self is enough to catch a null handle, since the cast in record_of keeps null as null.
  KOB_CHECK_ARG(self && image && left_eye && right_eye && result);
  // Local to the call, unlike the preview buffer, so a still image leaves nothing behind in the
  // handle.
  owned_image gray_image_buffer;
  plane<const uint8_t> gray_image;
  KOB_TRY(convert_to_gray_or_use_as_is(image, &gray_image, &gray_image_buffer));
  *result = self->judge(gray_image, {*left_eye, *right_eye});
  return kob_success;
}
KOB_BARRIER

kob_err kob_smile_detection_run_in_preview(kob_smile_detection* handle, const kob_image* image,
                                           const kob_point* left_eye, const kob_point* right_eye,
                                           int32_t tracking_id,
                                           kob_smile_detection_result* result) try {
  auto* self = record_of(handle);
  KOB_CHECK_ARG(self && image && left_eye && right_eye && result && tracking_id >= 0);
  plane<const uint8_t> gray_image;
  KOB_TRY(convert_to_gray_or_use_as_is(image, &gray_image, &self->preview_image_buffer));
  *result = self->judge(gray_image, {*left_eye, *right_eye});
  // Id 0 means an untracked face: its verdict stands as judged and the history is not touched. For
  // a tracked face the history may change the verdict, but the score stays that of this frame.
  if (tracking_id > 0) result->is_smiling = self->history.update(tracking_id, result->is_smiling);
  return kob_success;
}
KOB_BARRIER
