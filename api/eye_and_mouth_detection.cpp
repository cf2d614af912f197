// Two families over one detector.
#include "api/face_feature_family.h"
#include "core/trigonometry.h"
#include "kob/eye_detection.h"
#include "kob/mouth_detection.h"
#include "module/engines/face_features/points/face_feature_detector.h"
#include "module/engines/face_features/points/face_region.h"

using namespace kob;
using namespace kob::face_features;

namespace {

constexpr kob_config default_eye_config =
    make_default_config("KOB 1.0.1-0 - Eye Detection 1.6.1-OPT1.0");
constexpr kob_config default_mouth_config =
    make_default_config("KOB 1.0.1-0 - Mouth Detection 1.0.0-OPT1.0");

constexpr float max_face_width = 3.5f;  // eye distances
constexpr float max_tilt = 27.5f;       // degrees between the eye line and the face's angle
constexpr int32_t implausible = -1;     // as a confidence

template <typename Handle, twin_points (*Points)()>
struct point_detection : Handle {
  explicit point_detection(const kob_version& v) : Handle{v, max_face_width, max_tilt} {}
  static owned<face_feature_detector> make_core() {
    return face_feature_detector::create(Points());
  }
  auto& core() { return ffd; }

  owned<face_feature_detector> ffd;
};

using kob_eye_detection_internal_t = point_detection<kob_eye_detection, eyes>;
using kob_mouth_detection_internal_t = point_detection<kob_mouth_detection, mouth_corners>;

auto* record_of(kob_eye_detection* handle) {
  return static_cast<kob_eye_detection_internal_t*>(handle);
}

auto* record_of(kob_mouth_detection* handle) {
  return static_cast<kob_mouth_detection_internal_t*>(handle);
}

constexpr create_texts texts_of(const char* function, const char* record_context) {
  return {function, record_context, "create_face_feature_detector", "",
          "from create_face_feature_detector(self_config, &self->ffd)"};
}

// A caller's way to say that there is no face.
bool is_unset(const kob_rect& face) { return face == kob_rect{}; }

kob_err locate(auto* self, const kob_image& image, const kob_rect& face, int32_t rip_angle,
               located_points& found, const char* log_function) {
  owned_image gray_image_buffer;
  plane<const uint8_t> luma;
  KOB_TRY(fetch_luma(image, luma, gray_image_buffer),
          "kob_image_sample_gray(&gray_image_buffer, image, 1)");
  if (!is_unset(face)) {
    found = self->ffd->run(luma, turned_box(face, int64_t{rip_angle} + image.rotation));
  }
  return kob_success;
}

struct eye_line {
  float face_width;  // in eye distances
  int32_t angle;     // clockwise, -180..180
};

// The same direction as -180..180.
int32_t signed_degree(int64_t angle) {
  const int32_t reduced = reduce_degree(angle);
  return reduced > 180 || (reduced == 180 && angle < 0) ? reduced - 360 : reduced;
}

eye_line measure(const located_points& eyes, const kob_rect& face, int32_t rotation) {
  if (is_unset(face)) return {};
  const wide_point line = span_of({eyes.right, eyes.left});
  const int32_t angle = line.x < 0 && line.y == 0 ? 180 : -atan2_degree(-line.y, line.x);
  return {static_cast<float>(rect_width(face)) /
              static_cast<float>(kob_point_dist(&eyes.left, &eyes.right)),
          signed_degree(int64_t{angle} - rotation)};
}

bool is_plausible(const located_points& eyes, eye_line line, int32_t rip_angle,
                  const char* function) {
  const auto& [l, r, confidence] = eyes;
  if (line.face_width > max_face_width) {
    kob_log_debug("Accuracy Drop:FACE_WIDTH_RATIO(%.4f) l(%d,%d)r(%d,%d) @ %s():%d",
                  line.face_width, l.x, l.y, r.x, r.y, function, __LINE__);
    return false;
  }
  const int32_t tilt = std::abs(signed_degree(int64_t{line.angle} - rip_angle));
  if (static_cast<float>(tilt) > max_tilt) {
    kob_log_debug("Accuracy Drop:RIP_TOLERANCE(%.4f):rip(%d) l(%d,%d)r(%d,%d) @ %s():%d",
                  static_cast<double>(line.angle), rip_angle, l.x, l.y, r.x, r.y, function,
                  __LINE__);
    return false;
  }
  return true;
}

}  // namespace

kob_err kob_eye_detection_get_default_config(kob_config* config) {
  return copy_config(default_eye_config, config);
}

kob_err kob_eye_detection_create(const kob_config* config, kob_eye_detection** handle) try {
  return create_handle<kob_eye_detection_internal_t>(
      config ? *config : default_eye_config,
      texts_of(__func__,
               "from self = (kob_eye_detection_internal_t *)kob_calloc(1, "
               "sizeof(kob_eye_detection_internal_t))"),
      handle);
}
KOB_BARRIER

void kob_eye_detection_destroy(kob_eye_detection* handle) { destroy_owned(record_of(handle)); }

kob_err kob_eye_detection_reset(kob_eye_detection* handle) {
  KOB_CHECK_ARG(handle);
  return kob_success;
}

kob_err kob_eye_detection_run(kob_eye_detection* handle, const kob_image* image,
                              const kob_rect* face, int32_t rip_angle,
                              kob_eye_detection_result* result) try {
  KOB_CHECK_ARG(handle && image && face && result);
  located_points eyes{};
  KOB_PASS(locate(record_of(handle), *image, *face, rip_angle, eyes, __func__));
  const bool fits = is_plausible(eyes, measure(eyes, *face, image->rotation), rip_angle, __func__);
  *result = {eyes.left, eyes.right, fits ? eyes.confidence : implausible};
  return kob_success;
}
KOB_BARRIER

kob_err kob_mouth_detection_get_default_config(kob_config* config) {
  return copy_config(default_mouth_config, config);
}

kob_err kob_mouth_detection_create(const kob_config* config, kob_mouth_detection** handle) try {
  return create_handle<kob_mouth_detection_internal_t>(
      config ? *config : default_mouth_config,
      texts_of(__func__,
               "from self = (kob_mouth_detection_internal_t *)kob_calloc(1, "
               "sizeof(kob_mouth_detection_internal_t))"),
      handle);
}
KOB_BARRIER

void kob_mouth_detection_destroy(kob_mouth_detection* handle) { destroy_owned(record_of(handle)); }

kob_err kob_mouth_detection_reset(kob_mouth_detection* handle) {
  KOB_CHECK_ARG(handle);
  return kob_success;
}

kob_err kob_mouth_detection_run(kob_mouth_detection* handle, const kob_image* image,
                                const kob_rect* face, int32_t rip_angle,
                                kob_mouth_detection_result* result) try {
  KOB_CHECK_ARG(handle && image && face && result);
  located_points corners{};
  KOB_PASS(locate(record_of(handle), *image, *face, rip_angle, corners, __func__));
  // Halves go up: a truncated midpoint would lie up to half a pixel too far up and to the left.
  const wide_point mouth = middle_of({corners.left, corners.right});
  *result = {saturated_point(mouth.x, mouth.y), corners.confidence};
  return kob_success;
}
KOB_BARRIER
