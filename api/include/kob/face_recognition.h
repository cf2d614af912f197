/**
 * @file
 * Names faces in photos and preview frames after faces that the caller has registered.
 *
 * **This is for sorting photos and naming faces in a viewfinder, not for authentication.** With
 * 128 faces registered it gives about one stranger in forty a name, and more with more. It cannot
 * tell a face from a picture of one.
 *
 * A run turns each face into *face data*. Registering face data under a person id teaches the
 * handle that person; four or more different photos work best. The database lives in memory only:
 * store the face id, the person id and the data bytes, and register them again after a restart.
 * The bytes are the same on every platform, but belong to the models of this version of the
 * library. They describe a person's face, so store them as personal data.
 *
 * Faces should be near frontal, with 30 pixels or more between the eyes. The luma of nv12, nv21
 * and gray images with packed rows is read in place; other images cost a conversion.
 *
 * @code
 * static uint8_t pixels[640 * 480];
 * const kob_image photo = {pixels, sizeof pixels, 640, 480, kob_image_format_gray, 640, 0};
 * const kob_point left_eye = {290, 200}, right_eye = {350, 200};
 * kob_face_recognition* fr = NULL;
 * kob_face_recognition_result* face = NULL;
 * if (kob_face_recognition_create(NULL, &fr) == kob_success &&
 *     kob_face_recognition_create_result_buffer(fr, 1, &face) == kob_success &&
 *     kob_face_recognition_run_in_image(fr, &photo, 1, &left_eye, &right_eye, face) >= 0 &&
 *     face->facedata.person_id < 0) {
 *   face->facedata.person_id = 7;
 *   kob_face_recognition_register_facedata(fr, &face->facedata);
 * }
 * kob_face_recognition_destroy_result_buffer(face);
 * kob_face_recognition_destroy(fr);
 * @endcode
 */
#ifndef KOB_FACE_RECOGNITION_H
#define KOB_FACE_RECOGNITION_H

#include "kob/config.h"
#include "kob/image.h"

KOB_BEGIN_DECLS

/** The read-only start of a handle. */
typedef struct kob_face_recognition {
  kob_version version;
  int32_t max_faces_in_preview;    /**< 8, the largest `faces_per_frame`. */
  int32_t max_faces_in_database;   /**< 320. */
  int32_t max_persons_in_database; /**< 32. */
  int32_t max_faces_per_person;    /**< 10. */
  int32_t facedata_size;           /**< 3002 bytes. */
} kob_face_recognition;

typedef struct kob_face_recognition_parameters {
  /** The faces of a preview frame that are worked on or keep their names: 1 to 8, by default 8. */
  int32_t faces_per_frame;
} kob_face_recognition_parameters;

typedef struct kob_face_recognition_facedata {
  /**
   * In a result, the registered id if these very bytes are in the database; otherwise the next id,
   * counting from the last one handed out or registered, that is not in the database. -1 for a face
   * that this run did not describe: do not register that.
   */
  int64_t face_id;
  /** In a result, -10000 when the face was not recognised. */
  int32_t person_id;
  /** In a result, the low 32 bits of the calendar time in seconds. */
  int32_t timestamp;
  int32_t reserved[2];
  /** The caller's `facedata_size` bytes. */
  uint8_t* data;
} kob_face_recognition_facedata;

typedef struct kob_face_recognition_result {
  kob_face_recognition_facedata facedata;
  /**
   * -1000 when the face was not recognised. Otherwise above -150: from -80 the name is likely,
   * from 100 all but certain, and 65535 means that these very bytes are registered.
   */
  int32_t similarity;
} kob_face_recognition_result;

/** @return kob_success, or kob_err_invalid_argument for NULL. */
KOB_API kob_err kob_face_recognition_get_default_config(kob_config* config);

/**
 * Makes a handle with an empty database, which the caller releases with
 * kob_face_recognition_destroy(). The first create of a process unpacks 11 MB of models, which all
 * handles share. A handle takes 1 MB more, and under 4 MB with a full database.
 * @param config NULL for the default.
 * @return kob_success; kob_err_invalid_argument for a NULL `handle`; kob_err_not_supported for
 *         another version or an acceleration; kob_err_nomem; kob_err_general for damaged models.
 */
KOB_API kob_err kob_face_recognition_create(const kob_config* config,
                                            kob_face_recognition** handle);

/** NULL does nothing. */
KOB_API void kob_face_recognition_destroy(kob_face_recognition* handle);

/**
 * **Empties the database** and forgets the faces of the preview stream. The parameters stay, and
 * face ids go on counting.
 * @return kob_success, or kob_err_invalid_argument for NULL.
 */
KOB_API kob_err kob_face_recognition_reset(kob_face_recognition* handle);

/** @return kob_success, or kob_err_invalid_argument for NULL or a value out of range. */
KOB_API kob_err kob_face_recognition_set_parameters(
    kob_face_recognition* handle, const kob_face_recognition_parameters* parameters);

/** @return kob_success, or kob_err_invalid_argument for NULL. */
KOB_API kob_err kob_face_recognition_get_parameters(kob_face_recognition* handle,
                                                    kob_face_recognition_parameters* parameters);

/**
 * Describes and names the faces of a still image. No two faces get the same name. A preview stream
 * on the same handle is not disturbed.
 * @param image Of any format. It is only read, during the call.
 * @param num_faces 0 to 32; the arrays hold as many.
 * @param face_rect Boxes as face detection gives them. One cannot be described when less than 30
 *        pixels of its width or height lie in the image, and may not be when it is wider than high.
 *        Its result then has the face id -1 and zeroed data.
 * @param face_angle Rolls in degrees clockwise, relative to the image's `rotation`.
 * @param result Records whose `data` the caller has set. A failure leaves them untouched.
 * @return kob_success; kob_err_invalid_argument for NULL, a negative count or an unsound image;
 *         kob_err_out_of_bound for more than 32 faces; kob_err_not_supported for an unknown
 *         format; kob_err_nomem.
 */
KOB_API kob_err kob_face_recognition_run_in_image_with_rect(
    kob_face_recognition* handle, const kob_image* image, int32_t num_faces,
    const kob_rect* face_rect, const int32_t* face_angle, kob_face_recognition_result* result);

/**
 * The same for faces given by their eye centres, in the image's pixels. The left eye is the one on
 * the image's left when the face is upright.
 * @return As kob_face_recognition_run_in_image_with_rect(), but kob_err_nomem for a negative count.
 */
KOB_API kob_err kob_face_recognition_run_in_image(kob_face_recognition* handle,
                                                  const kob_image* image, int32_t num_faces,
                                                  const kob_point* left_eyes,
                                                  const kob_point* right_eyes,
                                                  kob_face_recognition_result* result);

/**
 * Names the faces of the next frame of a stream. A face is named at once when the match is all but
 * certain, and otherwise when three frames running agree. From then on it costs no work: it keeps
 * its name and its face data, whatever happens to the database, for as long as its tracking id is
 * passed, and reports the face id of the registered face that it matched. Unnamed faces take turns
 * within `faces_per_frame`, and pause after five attempts: one that was not worked on in this frame
 * has the face id -1, and the data of its last turn or zeros. A call without faces changes nothing.
 * @param tracking_ids From face detection: not negative, and all different.
 * @return As kob_face_recognition_run_in_image_with_rect(), whose other arguments it takes;
 *         kob_err_invalid_argument too for a negative or repeated tracking id.
 */
KOB_API kob_err kob_face_recognition_run_in_preview_with_rect(
    kob_face_recognition* handle, const kob_image* image, int32_t num_faces,
    const kob_rect* face_rect, const int32_t* face_angle, const int32_t* tracking_ids,
    kob_face_recognition_result* result);

/**
 * The same for faces given by their eye centres.
 * @return As kob_face_recognition_run_in_preview_with_rect(), but kob_err_nomem for a negative
 *         count.
 */
KOB_API kob_err kob_face_recognition_run_in_preview(kob_face_recognition* handle,
                                                    const kob_image* image, int32_t num_faces,
                                                    const kob_point* left_eyes,
                                                    const kob_point* right_eyes,
                                                    const int32_t* tracking_ids,
                                                    kob_face_recognition_result* result);

/**
 * Copies the face id, the person id and the data bytes into the database.
 * @return kob_success; kob_err_invalid_argument for NULL, a negative person id, or a face id or
 *         bytes that are registered already; kob_err_database_full for a person's eleventh face or
 *         a thirty-third person; kob_err_nomem.
 */
KOB_API kob_err kob_face_recognition_register_facedata(
    kob_face_recognition* handle, const kob_face_recognition_facedata* facedata);

/** @return kob_success; kob_err_invalid_argument for NULL; -9 when the id is not registered. */
KOB_API kob_err kob_face_recognition_unregister_facedata(kob_face_recognition* handle,
                                                         int64_t face_id);

/**
 * Removes all faces of a person.
 * @return As kob_face_recognition_unregister_facedata().
 */
KOB_API kob_err kob_face_recognition_unregister_person(kob_face_recognition* handle,
                                                       int32_t person_id);

/**
 * Gives a registered face to another person.
 * @return kob_success; kob_err_invalid_argument for NULL or a negative person id; -9 when the face
 *         id is not registered; kob_err_database_full when that person has ten faces, or is new
 *         while there are 32 persons.
 */
KOB_API kob_err kob_face_recognition_update_person(kob_face_recognition* handle, int64_t face_id,
                                                   int32_t new_person_id);

/** @return The count, or kob_err_invalid_argument for NULL. */
KOB_API int32_t kob_face_recognition_get_num_faces_in_database(kob_face_recognition* handle);

/** @return The count, or kob_err_invalid_argument for NULL. */
KOB_API int32_t kob_face_recognition_get_num_persons_in_database(kob_face_recognition* handle);

/** @return The count, or kob_err_invalid_argument for NULL or a negative person id. */
KOB_API int32_t kob_face_recognition_get_num_faces_of_person_in_database(
    kob_face_recognition* handle, int32_t person_id);

/**
 * Makes `count` result records, each with its `data`. The caller releases them with
 * kob_face_recognition_destroy_result_buffer(), before or after the handle.
 * @return kob_success; kob_err_invalid_argument for NULL or a negative count; kob_err_out_of_bound
 *         for 0 or more than 32; kob_err_nomem.
 */
KOB_API kob_err kob_face_recognition_create_result_buffer(kob_face_recognition* handle,
                                                          int32_t count,
                                                          kob_face_recognition_result** result);

/** The first record's `data` must be as it was made. NULL does nothing. */
KOB_API void kob_face_recognition_destroy_result_buffer(kob_face_recognition_result* result);

KOB_END_DECLS

#endif
