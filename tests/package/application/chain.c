#include "chain.h"

#include <string.h>

#include "photo.h"

#define EXPECT(condition) check_result((condition) ? kob_success : kob_err_general, #condition)

/* The stream is a window that slides to the right across the photo. */
enum { frame_width = 320, frame_height = 240, frame_step = 8, num_frames = 24 };

typedef struct chain {
  const kob_image* photo;
  kob_bool on_gpu;
  kob_image frames[num_frames];
  kob_face_detection_result face;
  kob_eye_detection_result eyes;
  uint32_t digest;
} chain;

static void absorb(chain* c, const void* data, size_t size) {
  for (size_t i = 0; i < size; ++i) c->digest = (c->digest ^ ((const uint8_t*)data)[i]) * 16777619;
}

static kob_bool contains(kob_rect box, kob_point p) {
  return p.x >= box.left && p.x < box.right && p.y >= box.top && p.y < box.bottom;
}

/* Where the point between the eyes lies in a frame. */
static kob_point target_in_frame(const chain* c, int index) {
  const kob_point left = c->eyes.left_eye;
  const kob_point right = c->eyes.right_eye;
  return (kob_point){(left.x + right.x) / 2 - index * frame_step, (left.y + right.y) / 2};
}

static void film(chain* c) {
  for (int i = 0; i < num_frames; ++i) {
    kob_image window = *c->photo;
    window.data += 4 * i * frame_step;
    window.size = 0;
    window.width = frame_width;
    window.height = frame_height;
    CHECK(kob_image_convert_to_nv12(&window, &c->frames[i]));
  }
}

static void find_face(chain* c) {
  kob_face_detection* faces;
  kob_eye_detection* eyes;
  kob_mouth_detection* mouths;
  kob_mouth_detection_result mouth;
  CHECK(kob_face_detection_create(NULL, &faces));
  CHECK(kob_eye_detection_create(NULL, &eyes));
  CHECK(kob_mouth_detection_create(NULL, &mouths));

  EXPECT(kob_face_detection_run_in_image(faces, c->photo, &c->face, 1) == 1);
  CHECK(kob_eye_detection_run(eyes, c->photo, &c->face.rect, c->face.rip_angle, &c->eyes));
  CHECK(kob_mouth_detection_run(mouths, c->photo, &c->face.rect, c->face.rip_angle, &mouth));
  EXPECT(c->eyes.confidence > 0 && mouth.mouth.y > c->eyes.left_eye.y);
  absorb(c, &c->face, sizeof c->face);
  absorb(c, &c->eyes, sizeof c->eyes);
  absorb(c, &mouth, sizeof mouth);

  for (int i = 0; i < num_frames; ++i) {
    kob_face_detection_result face = {0};
    CHECK(kob_face_detection_run_in_preview(faces, &c->frames[i], &face, 1));
    absorb(c, &face, sizeof face);
  }
  kob_mouth_detection_destroy(mouths);
  kob_eye_detection_destroy(eyes);
  kob_face_detection_destroy(faces);
}

static void read_expression(chain* c) {
  const kob_point* left = &c->eyes.left_eye;
  const kob_point* right = &c->eyes.right_eye;
  kob_blink_detection* blinks;
  kob_smile_detection* smiles;
  kob_blink_detection_result blink;
  kob_smile_detection_result smile;
  CHECK(kob_blink_detection_create(NULL, &blinks));
  CHECK(kob_smile_detection_create(NULL, &smiles));
  CHECK(kob_blink_detection_run(blinks, c->photo, left, right, &blink));
  CHECK(kob_smile_detection_run_in_image(smiles, c->photo, left, right, &smile));
  EXPECT(!blink.left_blink && !blink.right_blink && smile.is_smiling);
  absorb(c, &blink, sizeof blink);
  absorb(c, &smile, sizeof smile);
  kob_smile_detection_destroy(smiles);
  kob_blink_detection_destroy(blinks);
}

static void recognise(chain* c) {
  const kob_face_detection_result* face = &c->face;
  kob_face_recognition* recognition;
  kob_face_recognition_result* result;
  CHECK(kob_face_recognition_create(NULL, &recognition));
  CHECK(kob_face_recognition_create_result_buffer(recognition, 1, &result));

  CHECK(kob_face_recognition_run_in_image_with_rect(recognition, c->photo, 1, &face->rect,
                                                    &face->rip_angle, result));
  result->facedata.person_id = 7;
  CHECK(kob_face_recognition_register_facedata(recognition, &result->facedata));
  CHECK(kob_face_recognition_run_in_image(recognition, &c->frames[0], 1, &c->eyes.left_eye,
                                          &c->eyes.right_eye, result));
  EXPECT(result->facedata.person_id == 7);
  absorb(c, result->facedata.data, (size_t)recognition->facedata_size);
  kob_face_recognition_destroy_result_buffer(result);
  kob_face_recognition_destroy(recognition);
}

static void track(chain* c) {
  const kob_point tap = target_in_frame(c, 0);
  const kob_rect mark = {tap.x - 1, tap.y - 1, tap.x + 1, tap.y + 1};
  kob_object_tracking* tracking;
  kob_object_tracking_result result;
  CHECK(kob_object_tracking_create(NULL, &tracking));
  CHECK(kob_object_tracking_add_object(tracking, &c->frames[0], &mark));
  for (int i = 1; i < num_frames; ++i) {
    EXPECT(kob_object_tracking_run(tracking, &c->frames[i], &result, 1) == 1);
    absorb(c, &result, sizeof result);
  }
  EXPECT(result.tracked && contains(result.box, target_in_frame(c, num_frames - 1)));
  kob_object_tracking_destroy(tracking);
}

static void stitch(chain* c) {
  kob_config config;
  kob_panorama* panorama;
  kob_image result;
  CHECK(kob_panorama_get_default_config(&config));
  config.acceleration.enable_gpu = c->on_gpu;
  CHECK(kob_panorama_create(&config, &panorama));
  CHECK(kob_panorama_stitch_one_image(panorama, &c->frames[0], NULL));
  for (int i = 1; i < num_frames; ++i) {
    const kob_image* frame = &c->frames[i];
    kob_point offset;
    kob_panorama_direction direction = PANO_DIR_UNKNOWN;
    if (CHECK(kob_panorama_detect_frame_to_stitch(panorama, frame, &offset, &direction)) > 0) {
      CHECK(kob_panorama_stitch_one_image(panorama, frame, &offset));
    }
  }
  CHECK(kob_panorama_run(panorama, &result));
  EXPECT(result.width > frame_width);
  for (int y = 0; y < result.height; ++y) {
    absorb(c, result.data + y * result.stride, (size_t)result.width);
  }
  kob_panorama_destroy(panorama);
}

/* Smooths the photo, and takes the face alone from the smoothed one. */
static void retouch(chain* c) {
  const size_t size = (size_t)c->photo->size;
  kob_config config;
  kob_skin_smoothing* smoother;
  kob_image_montage* montage;
  kob_image result = {0};
  CHECK(kob_image_clone(c->photo, &result));
  CHECK(kob_skin_smoothing_get_default_config(&config));
  config.acceleration.enable_gpu = c->on_gpu;
  CHECK(kob_skin_smoothing_create(&config, &smoother));
  CHECK(kob_skin_smoothing_run(smoother, c->photo, 0, NULL, &result));
  absorb(c, result.data, size);

  CHECK(kob_image_montage_create(NULL, &montage));
  CHECK(kob_image_montage_set_main_image(montage, c->photo, &c->face.rect, 1));
  CHECK(kob_image_montage_set_sub_image(montage, &result, &c->face.rect, 1));
  CHECK(kob_image_montage_run(montage, 0, 0, &result));
  EXPECT(memcmp(result.data, c->photo->data, size) != 0);
  absorb(c, result.data, size);
  kob_image_montage_destroy(montage);
  kob_skin_smoothing_destroy(smoother);
  kob_image_destroy(&result);
}

uint32_t run_chain(const kob_image* photo, kob_bool on_gpu) {
  chain c = {.photo = photo, .on_gpu = on_gpu};
  film(&c);
  find_face(&c);
  read_expression(&c);
  recognise(&c);
  track(&c);
  stitch(&c);
  retouch(&c);
  for (int i = 0; i < num_frames; ++i) kob_image_destroy(&c.frames[i]);
  return c.digest;
}
