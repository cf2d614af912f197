/*
 * Times naming one face against a full database, with OpenCV's LBPH recogniser as the peer. Both
 * sides learn the same views under the same person numbers during preparation, then are timed on a
 * further view.
 */
#include <opencv2/face.hpp>

#include "bench/comparison.h"
#include "kob/face_recognition.h"
#include "tests/support/handle.h"

namespace kob::bench {
namespace {

using test::picture;

constexpr int side = 128;
constexpr kob_point left_eye = {46, 50};
constexpr kob_point right_eye = {82, 50};

// Every view gives other face data.
picture view_of_face(const picture& portrait, int n) {
  // Shifts the crop over a grid 20 steps wide: n = 45 gives left 145 and top 32. Views 0 to 319
  // use tops 30 to 45, so view 320, at top 46, is new.
  const int left = 140 + n % 20;
  const int top = 30 + n / 20;
  return portrait.cropped({left, top, left + 154, top + 154}).resized(side, side);
}

// Ours has to find the landmarks first; the peer is given the face aligned.
contenders against_full_database() {
  const picture portrait = picture::photo("astronaut").converted(kob_image_format_gray);
  const std::shared_ptr fr = KOB_HANDLE(face_recognition);
  kob_face_recognition_result* buffer = nullptr;
  checked(kob_face_recognition_create_result_buffer(fr.get(), 1, &buffer));
  const std::shared_ptr<kob_face_recognition_result> result(
      buffer, kob_face_recognition_destroy_result_buffer);
  const auto run = [=](const picture& face) {
    checked(kob_face_recognition_run_in_image(fr.get(), face.get(), 1, &left_eye, &right_eye,
                                              result.get()));
  };

  std::vector<cv::Mat> faces;
  std::vector<int> persons;
  for (int n = 0; n < fr->max_faces_in_database; ++n) {
    const picture face = view_of_face(portrait, n);
    run(face);
    // Numbers people in blocks: with 10 faces per person, faces 0 to 9 are person 0 and face 10
    // starts person 1. It must be set before the data is registered.
    result->facedata.person_id = n / fr->max_faces_per_person;
    checked(kob_face_recognition_register_facedata(fr.get(), &result->facedata));
    // Cloned because the picture ends with this pass of the loop, while training comes after it.
    faces.push_back(as_mat(face).clone());
    persons.push_back(result->facedata.person_id);
  }
  const auto peer = cv::face::LBPHFaceRecognizer::create();
  peer->train(faces, persons);

  const picture face = view_of_face(portrait, fr->max_faces_in_database);
  return {[=] { run(face); }, [=] { peer->predict(as_mat(face)); }};
}

const comparison comparisons[] = {
    {"Name a face among 320, 128x128", "OpenCV LBPH", against_full_database},
};

}  // namespace
}  // namespace kob::bench
