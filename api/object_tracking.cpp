#include "kob/object_tracking.h"

#include "core/config.h"
#include "core/failure.h"
#include "image/layout.h"
#include "module/engines/object_tracking/object_tracker.h"

using namespace kob;
using namespace kob::object_tracking;

namespace {

constexpr kob_config default_config = make_default_config("KOB 1.0.1-0 - Object Tracking 1.0.0");
constexpr int32_t supported_objects = 1;
constexpr int32_t full_confidence = 100;

struct tracked_object {
  owned<object_tracker> tracker;
  int32_t tracking_id = 0;
};

struct kob_object_tracking_internal_t : kob_object_tracking {
  std::array<tracked_object, supported_objects> slots;
  int32_t max_num_objects = 1;
  int32_t num_objects = 0;

  std::span<tracked_object> objects() { return std::span(slots).first(num_objects); }
};

auto* record_of(kob_object_tracking* handle) {
  return static_cast<kob_object_tracking_internal_t*>(handle);
}

int32_t get_max_tracking_id(std::span<const tracked_object> objects) {
  int32_t largest = 0;
  for (const tracked_object& object : objects) largest = std::max(largest, object.tracking_id);
  return largest;
}

// The tracker's view of an image: its whole rows, less any pixels that have no chroma.
kob_err to_frame(const kob_image& image, frame& img, const char* log_function) {
  KOB_CHECK(image.format == kob_image_format_nv12 || image.format == kob_image_format_yuy2,
            kob_err_not_supported);
  KOB_CHECK_ARG(is_sound(image));
  kob_image rows = image;
  rows.stride = row_stride(image);
  rows.width = rows.stride / bytes_per_pixel(image.format) & ~1;
  KOB_CHECK_ARG(is_sound(rows) && rows.height >= 2);
  img = frame_of(rows);
  return kob_success;
}

kob_object_tracking_result result_of(const tracked_object& object, int32_t image_width) {
  const bool tracked = object.tracker->is_success();
  const otrecti box = object.tracker->box();
  return {
      tracked ? kob_true : kob_false, object.tracking_id, tracked ? full_confidence : 0,
      saturated_rect(box.x, box.y, std::min<int64_t>(int64_t{box.x} + box.width, image_width - 1),
                     int64_t{box.y} + box.height)};
}

}  // namespace

kob_err kob_object_tracking_get_default_config(kob_config* config) {
  return copy_config(default_config, config);
}

kob_err kob_object_tracking_create(const kob_config* config, kob_object_tracking** handle) try {
  KOB_CHECK_ARG(handle);
  *handle = nullptr;
  auto self = make_owned<kob_object_tracking_internal_t>();
  KOB_TRY_ALLOC(
      self,
      "kob_oti = (kob_object_tracking_internal*)kob_malloc(sizeof(kob_object_tracking_internal))");
  if (!config) config = &default_config;
  kob_log_set_externals_from_config(config);
  KOB_CHECK(is_acceleration_supported(*config), kob_err_not_supported);
  self->version = config->version;
  self->max_supported_num_objects = supported_objects;
  *handle = self.release();
  return kob_success;
}
KOB_BARRIER

void kob_object_tracking_destroy(kob_object_tracking* handle) { destroy_owned(record_of(handle)); }

kob_err kob_object_tracking_reset(kob_object_tracking* handle) {
  KOB_CHECK_ARG(handle);
  record_of(handle)->slots = {};
  record_of(handle)->num_objects = 0;
  return kob_success;
}

kob_err kob_object_tracking_set_parameters(kob_object_tracking* handle,
                                           const kob_object_tracking_parameters* parameters) {
  KOB_CHECK_ARG(handle && parameters);
  KOB_CHECK_ARG(parameters->max_num_objects >= 1 &&
                parameters->max_num_objects <= supported_objects);
  record_of(handle)->max_num_objects = parameters->max_num_objects;
  return kob_success;
}

kob_err kob_object_tracking_get_parameters(kob_object_tracking* handle,
                                           kob_object_tracking_parameters* parameters) {
  KOB_CHECK_ARG(handle && parameters);
  parameters->max_num_objects = record_of(handle)->max_num_objects;
  return kob_success;
}

kob_err kob_object_tracking_add_object(kob_object_tracking* handle, const kob_image* image,
                                       const kob_rect* rect) try {
  KOB_CHECK_ARG(handle && image && rect && !rect_is_empty(*rect));
  auto* self = record_of(handle);
  frame img;
  KOB_PASS(to_frame(*image, img, __func__));
  KOB_CHECK(self->num_objects < self->max_num_objects, kob_err_out_of_bound);

  owned<object_tracker> tracker;
  KOB_CHECK(object_tracker_create(tracker) == kob_success, kob_err_nomem);
  const otrecti marked = {rect->left, rect->top, rect_width(*rect), rect_height(*rect)};
  const kob_err started = tracker->init(img, marked, object_tracker::mode::from_seed);
  KOB_CHECK(started == kob_success, started);
  self->slots[self->num_objects] = {std::move(tracker), get_max_tracking_id(self->objects()) + 1};
  ++self->num_objects;
  return kob_success;
}
KOB_BARRIER

kob_err kob_object_tracking_remove_object(kob_object_tracking* handle, int32_t tracking_id) {
  KOB_CHECK_ARG(handle && tracking_id > 0);
  const std::span<tracked_object> objects = record_of(handle)->objects();
  const auto found = std::ranges::find(objects, tracking_id, &tracked_object::tracking_id);
  KOB_CHECK(found != objects.end(), err_not_registered);
  std::swap(*found, objects.back());
  objects.back() = {};
  --record_of(handle)->num_objects;
  return kob_success;
}

int32_t kob_object_tracking_run(kob_object_tracking* handle, const kob_image* image,
                                kob_object_tracking_result* results, int32_t max_results) try {
  KOB_CHECK_ARG(handle && image && results);
  auto* self = record_of(handle);
  frame img;
  KOB_PASS(to_frame(*image, img, __func__));
  const int32_t count = std::min(self->num_objects, max_results);
  for (int32_t i = 0; i < count; ++i) {
    // Any other failure leaves a box that is still the best answer.
    KOB_CHECK(self->slots[i].tracker->track(img) != kob_err_nomem, kob_err_nomem);
    results[i] = result_of(self->slots[i], image->width);
  }
  return count;
}
KOB_BARRIER
