#include "kob/face_detection.h"

#include <functional>

#include "core/config.h"
#include "core/failure.h"
#include "image/luma.h"
#include "module/engines/face_detection/fd_context.h"
#include "module/engines/face_detection/two_phase.h"

using namespace kob;
using namespace kob::face_detection;

namespace {

constexpr kob_config default_config =
    make_default_config("KOB 1.0.1-0 - Face Detection 2.7.0-OPT1.1");

// Falls from 100 at three quarters of the worst score to 50 at the worst.
int32_t confidence_of(int32_t score) {
  constexpr int32_t span = worst_score / 4;
  return 100 - std::max(0, 50 * (score - (worst_score - span)) / span);
}

int32_t write_faces(const face_list& faces, kob_face_detection_result* result, int32_t max_result) {
  const int32_t count = std::min(static_cast<int32_t>(faces.size()), max_result);
  std::transform(faces.begin(), faces.begin() + count, result, [](const fd_face& face) {
    return kob_face_detection_result{face.rect, confidence_of(face.score), face.rip_angle,
                                     face.rop_angle, face.tracking_id};
  });
  return count;
}

// What both run functions do around `find_faces(context, gray_image, faces)`.
int32_t run(const char* log_function, kob_face_detection* handle, const kob_image* image,
            kob_face_detection_result* result, int32_t max_result, auto find_faces) {
  KOB_REQUIRE(handle, "fd != NULL");
  KOB_REQUIRE(image, "image != NULL");
  KOB_REQUIRE(image->width > 0 && image->height > 0 && image->rotation % 90 == 0 &&
                  image->size > 0 && image->data,
              "image->width > 0 && image->height > 0 && image->rotation % 90 == 0 && "
              "image->size > 0 && image->data != NULL");
  KOB_REQUIRE(result && max_result > 0 && max_result <= MAX_NUM_FACES,
              "result != NULL && max_result > 0 && max_result <= MAX_NUM_FACES");
  fd_context* context = fd_context::of(handle);
  KOB_ASSERT(context, "context != NULL");
  if (std::cmp_greater(max_result, context->parameters().max_num_faces)) {
    return kob_err_invalid_argument;
  }

  kob_image gray_image;
  owned_image gray_image_buffer;
  KOB_TRY(fetch_gray_image(*image, gray_image, gray_image_buffer),
          "fetch_gray_image(image, &gray_image, &gray_image_buffer)");
  face_list faces;
  KOB_PASS(find_faces(*context, gray_image, faces));
  return write_faces(faces, result, max_result);
}

}  // namespace

kob_err kob_face_detection_get_default_config(kob_config* config) {
  KOB_REQUIRE(config, "config != NULL");
  return copy_config(default_config, config);
}

kob_err kob_face_detection_create(const kob_config* config, kob_face_detection** handle) try {
  KOB_REQUIRE(handle, "fd != NULL");
  *handle = nullptr;
  const kob_config* kob_fd_config = config ? config : &default_config;
  KOB_COND(kob_fd_config->acceleration.enable_gpu == kob_false, kob_err_not_supported);
  KOB_COND(kob_fd_config->acceleration.enable_oqu == kob_false, kob_err_not_supported);
  kob_log_set_externals_from_config(kob_fd_config);

  owned<fd_context> context = make_constructed<fd_context>(*kob_fd_config);
  KOB_ASSERT(context, "context != NULL");
  *handle = context.release();
  return kob_success;
}
KOB_BARRIER

void kob_face_detection_destroy(kob_face_detection* handle) {
  destroy_owned(fd_context::of(handle));
}

kob_err kob_face_detection_set_parameters(kob_face_detection* handle,
                                          const kob_face_detection_parameters* parameters) try {
  KOB_REQUIRE(handle, "fd != NULL");
  KOB_REQUIRE(parameters, "params != NULL");
  fd_context* context = fd_context::of(handle);
  KOB_ASSERT(context, "context != NULL");
  KOB_TRY(context->set_parameters(*parameters), "context->set_parameters(*params)");
  return kob_success;
}
KOB_BARRIER

kob_err kob_face_detection_get_parameters(kob_face_detection* handle,
                                          kob_face_detection_parameters* parameters) {
  KOB_REQUIRE(handle, "fd != NULL");
  KOB_REQUIRE(parameters, "params != NULL");
  const fd_context* context = fd_context::of(handle);
  KOB_ASSERT(context, "context != NULL");
  *parameters = context->parameters();
  return kob_success;
}

kob_err kob_face_detection_reset(kob_face_detection* handle) try {
  KOB_REQUIRE(handle, "fd != NULL");
  fd_context* context = fd_context::of(handle);
  KOB_ASSERT(context, "context != NULL");
  context->reset();
  return kob_success;
}
KOB_BARRIER

int32_t kob_face_detection_run_in_image(kob_face_detection* handle, const kob_image* image,
                                        kob_face_detection_result* result, int32_t max_result) try {
  return run(__func__, handle, image, result, max_result, std::mem_fn(&fd_context::run_in_image));
}
KOB_BARRIER

int32_t kob_face_detection_run_in_preview(kob_face_detection* handle, const kob_image* image,
                                          kob_face_detection_result* result,
                                          int32_t max_result) try {
  return run(__func__, handle, image, result, max_result,
             [max_result](fd_context& context, const kob_image& gray_image, face_list& faces) {
               return context.run_in_preview(gray_image, max_result, faces);
             });
}
KOB_BARRIER
