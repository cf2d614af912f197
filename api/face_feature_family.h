// What the interfaces of eye, mouth, blink and smile detection have in common.
//
// The record behind each handle fills its own defaults when it is constructed from a version. Its
// `core()` is the owner of its engine, which its static `make_core()` makes.
#pragma once

#include "core/config.h"
#include "core/failure.h"
#include "core/owned.h"
#include "image/luma.h"

namespace kob::face_features {

inline constexpr int32_t reserved_value = 45;  // in the handles of blink and smile detection

// The texts of the failure lines of a create.
struct create_texts {
  const char* function;
  const char* record_context;
  const char* core_function;
  const char* core_allocation_context;
  const char* core_context;
};

template <typename Record>
kob_err create_core(const kob_config& config, const create_texts& texts, Record& self) {
  const char* log_function = texts.core_function;
  KOB_CHECK(is_config_supported(config), kob_err_not_supported);
  self.core() = Record::make_core();
  KOB_CHECK(self.core(), kob_err_nomem, texts.core_allocation_context);
  return kob_success;
}

template <typename Record, typename Handle>
kob_err create_handle(const kob_config& config, const create_texts& texts, Handle** out) {
  const char* log_function = texts.function;
  KOB_CHECK_ARG(out);
  *out = nullptr;
  owned<Record> self = make_owned<Record>(config.version);
  KOB_CHECK(self, kob_err_nomem, texts.record_context);
  const kob_err outcome = create_core(config, texts, *self);
  KOB_CHECK(outcome == kob_success, outcome, texts.core_context);
  kob_log_set_externals_from_config(&config);
  *out = self.release();
  return kob_success;
}

// The luma of a caller's image, in place or in `gray_image_buffer`.
inline kob_err fetch_luma(const kob_image& image, plane<const uint8_t>& luma,
                          owned_image& gray_image_buffer) {
  kob_image gray_image;
  KOB_PASS(fetch_gray_image(image, gray_image, gray_image_buffer));
  luma = luma_plane(gray_image);
  return kob_success;
}

}  // namespace kob::face_features
