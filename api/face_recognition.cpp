#include "kob/face_recognition.h"

#include <ctime>

#include "core/config.h"
#include "core/failure.h"
#include "image/luma.h"
#include "module/engines/face_recognition/face_recognizer.h"

using namespace kob;
using namespace kob::face_recognition;

struct kob_face_recognition_internal : kob_face_recognition {
  owned<face_recognizer> fr;
  owned_image preview_image_buffer;
};

namespace {

constexpr kob_config default_config = make_default_config("KOB 1.0.1-0 - Face Recognition 3.1.0");

kob_face_recognition_internal* internal(kob_face_recognition* self) {
  return static_cast<kob_face_recognition_internal*>(self);
}

face_recognizer& engine(kob_face_recognition* self) { return *internal(self)->fr; }

// The arguments that all four runs come down to.
struct run_arguments {
  const kob_image* image;
  int32_t num_faces;
  const kob_rect* face_rect;
  const int32_t* face_angle;
  kob_face_recognition_result* result;

  kob_err check(const char* log_function) const {
    KOB_CHECK_ARG(image && face_rect && face_angle && result && num_faces >= 0);
    KOB_CHECK(num_faces <= max_faces, kob_err_out_of_bound);
    KOB_CHECK_ARG(
        std::all_of(result, result + num_faces, [](const auto& r) { return r.facedata.data; }));
    KOB_CHECK_ARG(num_faces == 0 || is_sound(*image, touching::first_plane));
    return kob_success;
  }

  face_region region(int i) const {
    return region_in_image({face_rect[i], face_angle[i]}, image->width, image->height,
                           image->rotation);
  }

  void write(face_results faces) const {
    for (size_t i = 0; i < faces.size(); ++i) {
      uint8_t* data = result[i].facedata.data;
      std::memcpy(data, &faces[i].feature, sizeof(face_feature));
      result[i] = {.facedata = {.face_id = faces[i].face_id,
                                .person_id = faces[i].person_id,
                                .timestamp = static_cast<int32_t>(std::time(nullptr)),
                                .data = data},
                   .similarity = faces[i].similarity};
    }
  }
};

// The luma with packed rows: in place if it is that already, or else sampled into `buffer`.
kob_err view_packed_luma(const kob_image& image, owned_image& buffer, plane<const uint8_t>& gray) {
  const bool has_luma = is_semi_planar(image.format) || image.format == kob_image_format_gray;
  const bool in_place = has_luma && row_stride(image) == image.width;
  if (!in_place) {
    // Left to itself, the sampling would make a buffer with padded rows.
    KOB_PASS(kob_image_recreate(buffer.get(), image.width, image.height, image.width,
                                kob_image_format_gray));
    KOB_PASS(kob_image_sample_gray(buffer.get(), &image, 1));
  }
  gray = luma_plane(in_place ? image : *buffer);
  return kob_success;
}

kob_err has_unique_postivie_tracking_ids(std::span<const int32_t> ids) {
  for (const int32_t id : ids) KOB_CHECK_ARG(id >= 0 && std::ranges::count(ids, id) == 1);
  return kob_success;
}

// Faces that were given by their eyes, as the runs with rectangles take them.
struct located_faces {
  std::array<kob_rect, max_faces> face_rect;
  std::array<int32_t, max_faces> face_angle;

  kob_err get_rects_and_angles_from_eyes(const char* log_function, const kob_image* image,
                                         const kob_point* left_eyes, const kob_point* right_eyes,
                                         int32_t num_faces) {
    KOB_TRY_ALLOC(num_faces >= 0,
                  "face_rect = (kob_rect*)kob_malloc(sizeof(kob_rect) * num_faces)");
    KOB_CHECK(num_faces <= max_faces, kob_err_out_of_bound);
    KOB_CHECK_ARG(image,
                  "from get_rects_and_angles_from_eyes(image, left_eyes, right_eyes, num_faces, "
                  "face_rect, face_angle)");
    for (int i = 0; i < num_faces; ++i) {
      const face_region face =
          region_from_eyes(left_eyes[i], right_eyes[i], image->width, image->height);
      face_rect[i] = face.rect;
      face_angle[i] = saturate_to_int32(int64_t{face.angle} - image->rotation);
    }
    return kob_success;
  }
};

}  // namespace

kob_err kob_face_recognition_get_default_config(kob_config* config) {
  return copy_config(default_config, config);
}

kob_err kob_face_recognition_create(const kob_config* config, kob_face_recognition** self) try {
  KOB_CHECK_ARG(self);
  *self = nullptr;
  if (!config) config = &default_config;
  auto kob_fri = make_owned<kob_face_recognition_internal>();
  KOB_TRY_ALLOC(
      kob_fri,
      "kob_fri = "
      "(kob_face_recognition_internal*)kob_malloc(sizeof(kob_face_recognition_internal))");
  kob_log_set_externals_from_config(config);
  KOB_CHECK(is_config_supported(*config), kob_err_not_supported);

  static_cast<kob_face_recognition&>(*kob_fri) = {
      .version = config->version,
      .max_faces_in_preview = max_faces_per_frame,
      .max_faces_in_database = max_persons * max_faces_per_person,
      .max_persons_in_database = max_persons,
      .max_faces_per_person = max_faces_per_person,
      .facedata_size = sizeof(face_feature)};
  KOB_TRY(SartoFaceRecognizer_Create(kob_fri->fr), "SartoFaceRecognizer_Create(&kob_fri->fr)");
  *self = kob_fri.release();
  return kob_success;
}
KOB_BARRIER

void kob_face_recognition_destroy(kob_face_recognition* self) { destroy_owned(internal(self)); }

kob_err kob_face_recognition_reset(kob_face_recognition* self) try {
  KOB_CHECK_ARG(self);
  engine(self).SartoFaceRecognizer_Init();
  return kob_success;
}
KOB_BARRIER

kob_err kob_face_recognition_set_parameters(kob_face_recognition* self,
                                            const kob_face_recognition_parameters* params) {
  KOB_CHECK_ARG(self && params);
  KOB_CHECK_ARG(params->faces_per_frame >= 1 && params->faces_per_frame <= max_faces_per_frame);
  engine(self).set_faces_per_frame(params->faces_per_frame);
  return kob_success;
}

kob_err kob_face_recognition_get_parameters(kob_face_recognition* self,
                                            kob_face_recognition_parameters* params) {
  KOB_CHECK_ARG(self && params);
  *params = {engine(self).faces_per_frame()};
  return kob_success;
}

kob_err kob_face_recognition_run_in_image(kob_face_recognition* self, const kob_image* image,
                                          int32_t num_faces, const kob_point* left_eyes,
                                          const kob_point* right_eyes,
                                          kob_face_recognition_result* result) {
  KOB_CHECK_ARG(left_eyes && right_eyes);
  if (num_faces == 0) return kob_success;
  located_faces faces;
  KOB_PASS(faces.get_rects_and_angles_from_eyes(__func__, image, left_eyes, right_eyes, num_faces));
  const kob_rect* face_rect = faces.face_rect.data();
  const int32_t* face_angle = faces.face_angle.data();
  KOB_TRY(kob_face_recognition_run_in_image_with_rect(self, image, num_faces, face_rect, face_angle,
                                                      result));
  return kob_success;
}

kob_err kob_face_recognition_run_in_image_with_rect(kob_face_recognition* self,
                                                    const kob_image* image, int32_t num_faces,
                                                    const kob_rect* face_rect,
                                                    const int32_t* face_angle,
                                                    kob_face_recognition_result* result) try {
  KOB_CHECK_ARG(self);
  const run_arguments run = {image, num_faces, face_rect, face_angle, result};
  KOB_PASS(run.check(__func__));
  if (num_faces == 0) return kob_success;

  owned_image gray_image_buffer;
  plane<const uint8_t> gray;
  KOB_TRY(view_packed_luma(*image, gray_image_buffer, gray),
          "kob_image_sample_gray(&gray_image_buffer, image, 1)");
  std::array<face_region, max_faces> faces;
  for (int i = 0; i < num_faces; ++i) faces[i] = run.region(i);
  run.write(engine(self).SartoFaceRecognizer_ProcessImage(gray, std::span(faces).first(num_faces)));
  return kob_success;
}
KOB_BARRIER

kob_err kob_face_recognition_run_in_preview(kob_face_recognition* self, const kob_image* image,
                                            int32_t num_faces, const kob_point* left_eyes,
                                            const kob_point* right_eyes,
                                            const int32_t* tracking_ids,
                                            kob_face_recognition_result* result) {
  KOB_CHECK_ARG(left_eyes && right_eyes);
  if (num_faces == 0) return kob_success;
  located_faces faces;
  KOB_PASS(faces.get_rects_and_angles_from_eyes(__func__, image, left_eyes, right_eyes, num_faces));
  const kob_rect* face_rect = faces.face_rect.data();
  const int32_t* face_angle = faces.face_angle.data();
  KOB_TRY(kob_face_recognition_run_in_preview_with_rect(self, image, num_faces, face_rect,
                                                        face_angle, tracking_ids, result));
  return kob_success;
}

kob_err kob_face_recognition_run_in_preview_with_rect(kob_face_recognition* self,
                                                      const kob_image* image, int32_t num_faces,
                                                      const kob_rect* face_rect,
                                                      const int32_t* face_angle,
                                                      const int32_t* tracking_ids,
                                                      kob_face_recognition_result* result) try {
  KOB_CHECK_ARG(self && tracking_ids);
  const run_arguments run = {image, num_faces, face_rect, face_angle, result};
  KOB_PASS(run.check(__func__));
  if (num_faces == 0) return kob_success;
  KOB_CHECK_ARG(has_unique_postivie_tracking_ids({tracking_ids, tracking_ids + num_faces}) ==
                kob_success);

  plane<const uint8_t> gray;
  KOB_TRY(view_packed_luma(*image, internal(self)->preview_image_buffer, gray),
          "kob_image_sample_gray(&kob_fri->preview_image_buffer, image, 1)");
  std::array<preview_face, max_faces> faces;
  for (int i = 0; i < num_faces; ++i) faces[i] = {run.region(i), tracking_ids[i]};
  run.write(engine(self).SartoFaceRecognizer_ProcessFrame(gray, std::span(faces).first(num_faces)));
  return kob_success;
}
KOB_BARRIER

kob_err kob_face_recognition_register_facedata(kob_face_recognition* self,
                                               const kob_face_recognition_facedata* facedata) try {
  KOB_CHECK_ARG(self && facedata && facedata->data);
  face_database_node node = {facedata->face_id, facedata->person_id};
  std::memcpy(&node.feature, facedata->data, sizeof node.feature);
  KOB_TRY(engine(self).SartoFaceRecognizer_RegisterFace_Feature(node),
          "SartoFaceRecognizer_RegisterFace_Feature(fr, facedata->data, facedata->person_id, "
          "facedata->face_id)");
  return kob_success;
}
KOB_BARRIER

kob_err kob_face_recognition_unregister_facedata(kob_face_recognition* self, int64_t face_id) try {
  KOB_CHECK_ARG(self);
  KOB_TRY(engine(self).database().remove_face(face_id),
          "SartoFaceRecognizer_DeleteFaceId(fr, face_id)");
  return kob_success;
}
KOB_BARRIER

kob_err kob_face_recognition_unregister_person(kob_face_recognition* self, int32_t person_id) try {
  KOB_CHECK_ARG(self);
  KOB_TRY(engine(self).database().remove_person(person_id),
          "SartoFaceRecognizer_DeletePersonId(fr, person_id)");
  return kob_success;
}
KOB_BARRIER

kob_err kob_face_recognition_update_person(kob_face_recognition* self, int64_t face_id,
                                           int32_t new_person_id) try {
  KOB_CHECK_ARG(self);
  KOB_TRY(engine(self).database().set_person(face_id, new_person_id),
          "SartoFaceRecognizer_UpdatePersonId(fr, face_id, new_person_id)");
  return kob_success;
}
KOB_BARRIER

int32_t kob_face_recognition_get_num_faces_in_database(kob_face_recognition* self) {
  KOB_CHECK_ARG(self);
  return engine(self).database().faces_in_database();
}

int32_t kob_face_recognition_get_num_persons_in_database(kob_face_recognition* self) {
  KOB_CHECK_ARG(self);
  return engine(self).database().persons_in_database();
}

int32_t kob_face_recognition_get_num_faces_of_person_in_database(kob_face_recognition* self,
                                                                 int32_t person_id) {
  KOB_CHECK_ARG(self);
  if (person_id < 0) return kob_err_invalid_argument;
  return engine(self).database().count_faces_of_person(person_id);
}

kob_err kob_face_recognition_create_result_buffer(kob_face_recognition* self, int32_t count,
                                                  kob_face_recognition_result** result) {
  if (!self || !result || count < 0) return kob_err_invalid_argument;
  if (count == 0 || count > max_faces) return kob_err_out_of_bound;
  auto* records = static_cast<kob_face_recognition_result*>(kob_calloc(count, sizeof **result));
  if (!records) return kob_err_nomem;
  auto* data = static_cast<uint8_t*>(kob_calloc(count, sizeof(face_feature)));
  if (!data) {
    kob_free(records);
    return kob_err_nomem;
  }
  for (int i = 0; i < count; ++i) records[i].facedata.data = data + i * sizeof(face_feature);
  *result = records;
  return kob_success;
}

void kob_face_recognition_destroy_result_buffer(kob_face_recognition_result* result) {
  if (!result) return;
  kob_free(result->facedata.data);
  kob_free(result);
}
