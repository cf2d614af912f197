#include <gtest/gtest.h>

#include <ctime>
#include <functional>

#include "core/geometry.h"
#include "kob/face_recognition.h"
#include "tests/support/allocation_failure.h"
#include "tests/support/handle.h"
#include "tests/support/log_capture.h"
#include "tests/support/portraits.h"

namespace kob::test {
namespace {

constexpr int32_t nobody = -10000;
constexpr int data_size = 3002;
constexpr kob_rect second_box = {27, 430, 123, 526};
constexpr kob_rect third_box = {327, 430, 423, 526};
constexpr kob_rect tiny_box = {200, 100, 220, 120};

using bytes = std::vector<uint8_t>;

// The admiral, and below her the astronaut twice, the second time smaller and stretched again.
picture group_photo() {
  picture group = admiral().gray;
  const picture head = astronaut().gray.cropped({150, 40, 300, 200});
  group.paste(head, 0, 400);
  group.paste(head.resized(90, 96).resized(150, 160), 300, 400);
  return group;
}

class FaceRecognition : public testing::Test {
 protected:
  FaceRecognition() {
    EXPECT_EQ(kob_face_recognition_create_result_buffer(fr, 32, &results), kob_success);
  }
  ~FaceRecognition() override { kob_face_recognition_destroy_result_buffer(results); }

  void run(const picture& image, const std::vector<kob_rect>& boxes, int32_t angle = 0) {
    const std::vector<int32_t> angles(boxes.size(), angle);
    ASSERT_EQ(kob_face_recognition_run_in_image_with_rect(fr, image.get(), boxes.size(),
                                                          boxes.data(), angles.data(), results),
              kob_success);
  }

  void preview(const picture& image, const std::vector<kob_rect>& boxes,
               const std::vector<int32_t>& ids) {
    const std::vector<int32_t> angles(boxes.size());
    ASSERT_EQ(kob_face_recognition_run_in_preview_with_rect(
                  fr, image.get(), boxes.size(), boxes.data(), angles.data(), ids.data(), results),
              kob_success);
  }

  void enrol(const portrait& face, int32_t person_id) {
    run(face.gray, {face.box});
    results->facedata.person_id = person_id;
    ASSERT_EQ(kob_face_recognition_register_facedata(fr, &results->facedata), kob_success);
  }

  // Face data that is like no one, and differs with `mark`.
  kob_err add(int64_t face_id, int32_t person_id, int mark) {
    bytes data(data_size);
    data[0] = mark % 256;
    data[2] = mark / 256;
    data.back() = 0x80;
    const kob_face_recognition_facedata face = {face_id, person_id, 0, {}, data.data()};
    return kob_face_recognition_register_facedata(fr, &face);
  }

  void fill_database() {
    for (int n = 0; n < 320; ++n) ASSERT_EQ(add(n, n / 10, n), kob_success);
  }

  std::pair<int, int> faces_and_persons() const {
    return {kob_face_recognition_get_num_faces_in_database(fr),
            kob_face_recognition_get_num_persons_in_database(fr)};
  }

  int32_t person(int i = 0) const { return results[i].facedata.person_id; }
  int64_t face_id(int i = 0) const { return results[i].facedata.face_id; }
  bytes data(int i = 0) const {
    return {results[i].facedata.data, results[i].facedata.data + data_size};
  }

  void expect_undescribed(int i) const {
    EXPECT_EQ(face_id(i), -1);
    EXPECT_EQ(person(i), nobody);
    EXPECT_EQ(results[i].similarity, -1000);
    EXPECT_EQ(data(i), bytes(data_size));
  }

  handle<kob_face_recognition> owner = KOB_HANDLE(face_recognition);
  kob_face_recognition* fr = owner.get();
  kob_face_recognition_result* results = nullptr;
};

TEST_F(FaceRecognition, NamesAnEnrolledFaceInAnotherPictureAndNoOneElse) {
  enrol(astronaut(), 3);
  run(group_photo(), {admiral().box, third_box});
  EXPECT_EQ(person(0), nobody);
  EXPECT_EQ(results[0].similarity, -1000);
  EXPECT_EQ(person(1), 3);
  EXPECT_GT(results[1].similarity, -20);
  EXPECT_EQ(std::pair(face_id(0), face_id(1)), (std::pair<int64_t, int64_t>(2, 3)));
  EXPECT_NEAR(results[1].facedata.timestamp, static_cast<int32_t>(std::time(nullptr)), 60);
}

// A change of this checksum makes the face data that callers have stored worthless.
TEST_F(FaceRecognition, FaceDataKeepsItsPinnedChecksums) {
  run(astronaut().gray, {astronaut().box});
  EXPECT_EQ(checksum(data()), 568057577u);
  run(admiral().gray, {admiral().box}, -5);
  EXPECT_EQ(checksum(data()), 3330534382u);
}

// At a width that an image of the library's own making would pad.
TEST_F(FaceRecognition, TheSameLumaInAnyLayoutIsAnExactMatch) {
  constexpr int width = 502;
  const picture gray = astronaut().gray.cropped({0, 0, width, 512});
  enrol({gray, astronaut().box}, 3);
  for (const auto& [format, padding] : {std::pair{kob_image_format_gray, 5},
                                        {kob_image_format_nv21, 0},
                                        {kob_image_format_yuy2, 0}}) {
    const picture same(width, 512, format, padding);
    for (int i = 0; i < width * 512; ++i) *same.pixel(i % width, i / width) = gray.bytes()[i];
    run(same, {astronaut().box});
    EXPECT_EQ(results->similarity, 65535);
    EXPECT_EQ(face_id(), 1);
    preview(same, {astronaut().box}, {format});
    EXPECT_EQ(results->similarity, 65535);
  }
}

TEST_F(FaceRecognition, FollowsTheEyesAndTheImagesRotation) {
  enrol(astronaut(), 3);
  picture turned(512, 512, kob_image_format_gray);
  for (int y = 0; y < 512; ++y) {
    for (int x = 0; x < 512; ++x) *turned.pixel(511 - y, x) = *astronaut().gray.pixel(x, y);
  }
  turned->rotation = 90;
  const auto turn = [](kob_point p) { return kob_point{511 - p.y, p.x}; };
  const kob_point left = turn(astronaut().eyes.first);
  const kob_point right = turn(astronaut().eyes.second);
  const int32_t id = 0;
  ASSERT_EQ(kob_face_recognition_run_in_image(fr, turned.get(), 1, &left, &right, results), 0);
  EXPECT_GT(results->similarity, 100);
  ASSERT_EQ(kob_face_recognition_run_in_preview(fr, turned.get(), 1, &left, &right, &id, results),
            0);
  EXPECT_GT(results->similarity, 100);
  run(turned, {{345, 177, 441, 273}});
  EXPECT_GT(results->similarity, 100);
}

TEST_F(FaceRecognition, OnlyTheMoreSimilarOfTwoFacesKeepsAName) {
  enrol(astronaut(), 3);
  run(group_photo(), {third_box, second_box, second_box});
  EXPECT_EQ((std::array{person(0), person(1), person(2)}), (std::array{nobody, 3, nobody}));

  preview(group_photo(), {third_box, second_box}, {0, 1});
  EXPECT_EQ(std::pair(person(0), person(1)), std::pair(nobody, 3));
  // The loser starts again: its id now shows someone else.
  preview(group_photo(), {admiral().box}, {0});
  EXPECT_EQ(person(), nobody);
}

TEST_F(FaceRecognition, APreviewFaceKeepsItsNameUntilItLeavesOrAReset) {
  enrol(astronaut(), 3);
  const picture frame = group_photo().converted(kob_image_format_rgba32);
  preview(frame, {second_box}, {8});
  const bytes accepted = data();
  EXPECT_EQ(std::pair(person(), face_id()), (std::pair<int32_t, int64_t>(3, 2)));
  run(frame, {admiral().box});
  preview(frame, {admiral().box}, {8});
  EXPECT_EQ(std::pair(person(), face_id()), (std::pair<int32_t, int64_t>(3, 1)));
  EXPECT_EQ(data(), accepted);

  ASSERT_EQ(kob_face_recognition_reset(fr), kob_success);
  EXPECT_EQ(faces_and_persons(), std::pair(0, 0));
  preview(frame, {second_box}, {8});
  EXPECT_EQ(std::pair(person(), face_id()), (std::pair<int32_t, int64_t>(nobody, 4)));
}

TEST_F(FaceRecognition, ASkippedFaceGetsNothingOfAnother) {
  enrol(astronaut(), 3);
  run(astronaut().gray, {astronaut().box, tiny_box, {100, 100, 400, 200}});
  expect_undescribed(1);
  expect_undescribed(2);
  const kob_point eye = astronaut().eyes.first;
  ASSERT_EQ(kob_face_recognition_run_in_image(fr, astronaut().gray.get(), 1, &eye, &eye, results),
            0);
  expect_undescribed(0);

  preview(group_photo(), {admiral().box, admiral().box}, {0, 1});
  kob_face_recognition_parameters parameters = {1};
  ASSERT_EQ(kob_face_recognition_set_parameters(fr, &parameters), kob_success);
  preview(group_photo(), {tiny_box, second_box}, {0, 2});
  expect_undescribed(0);
  expect_undescribed(1);  // beyond the budget
  parameters = {};
  ASSERT_EQ(kob_face_recognition_get_parameters(fr, &parameters), kob_success);
  EXPECT_EQ(parameters.faces_per_frame, 1);
}

TEST_F(FaceRecognition, NewFaceIdsFollowTheLastRegisteredOneButSkipThoseInUse) {
  for (const int id : {12, 11, 10}) ASSERT_EQ(add(id, 0, id), kob_success);
  run(astronaut().gray, {astronaut().box});
  EXPECT_EQ(face_id(), 13);
  ASSERT_EQ(add(INT64_MAX, 0, 1), kob_success);
  run(astronaut().gray, {astronaut().box});
  EXPECT_EQ(face_id(), 1);
}

TEST_F(FaceRecognition, TheDatabaseKeepsItsLimitsAndCounts) {
  fill_database();
  EXPECT_EQ(faces_and_persons(), std::pair(fr->max_faces_in_database, fr->max_persons_in_database));
  EXPECT_EQ(add(400, 0, 400), kob_err_database_full);
  EXPECT_EQ(add(400, 32, 400), kob_err_database_full);
  EXPECT_EQ(kob_face_recognition_update_person(fr, 5, 0), kob_err_database_full);
  EXPECT_EQ(kob_face_recognition_update_person(fr, 5, 32), kob_err_database_full);

  EXPECT_EQ(kob_face_recognition_unregister_person(fr, 1), kob_success);
  EXPECT_EQ(faces_and_persons(), std::pair(310, 31));
  EXPECT_EQ(add(5, 1, 400), kob_err_invalid_argument);
  EXPECT_EQ(add(400, 1, 5), kob_err_invalid_argument);
  EXPECT_EQ(kob_face_recognition_update_person(fr, 5, 77), kob_success);
  EXPECT_EQ(faces_and_persons(), std::pair(310, 32));
  EXPECT_EQ(kob_face_recognition_get_num_faces_of_person_in_database(fr, 0), 9);
  EXPECT_EQ(kob_face_recognition_unregister_facedata(fr, 5), kob_success);
  EXPECT_EQ(faces_and_persons(), std::pair(309, 31));
}

TEST_F(FaceRecognition, RefusalsAreLoggedAndLeaveTheResultsAlone) {
  const kob_image* image = astronaut().gray.get();
  kob_image short_image = *image;
  short_image.size = 100;
  const std::vector<kob_rect> rects(33, astronaut().box);
  const std::vector<kob_point> eyes(33);
  const std::vector<int32_t> zeros(33);
  const int32_t negative = -1;
  kob_face_recognition_result no_data = {};
  const kob_face_recognition_parameters nine = {9};
  kob_config config;
  kob_face_recognition_get_default_config(&config);
  config.version.patch = 0;
  kob_face_recognition* made = nullptr;

  const auto still = [&](const kob_image* from, int32_t count, kob_face_recognition_result* to) {
    return kob_face_recognition_run_in_image_with_rect(fr, from, count, rects.data(), zeros.data(),
                                                       to);
  };
  const auto frame = [&](int32_t count, const int32_t* ids) {
    return kob_face_recognition_run_in_preview_with_rect(fr, image, count, rects.data(),
                                                         zeros.data(), ids, results);
  };
  const auto by_eyes = [&](kob_face_recognition* self, int32_t count) {
    return kob_face_recognition_run_in_image(self, image, count, eyes.data(), eyes.data(), results);
  };
  const struct {
    std::function<kob_err()> call;
    kob_err code;
    std::string function;
    std::string context = "";
  } cases[] = {
      {[&] { return kob_face_recognition_create(&config, &made); }, -2, "create"},
      {[&] { return kob_face_recognition_set_parameters(fr, &nine); }, -3, "set_parameters"},
      {[&] { return still(nullptr, 0, results); }, -3, "run_in_image_with_rect"},
      {[&] { return still(&short_image, 1, results); }, -3, "run_in_image_with_rect"},
      {[&] { return still(image, 1, &no_data); }, -3, "run_in_image_with_rect"},
      {[&] { return still(image, 33, results); }, -4, "run_in_image_with_rect"},
      {[&] { return frame(33, zeros.data()); }, -4, "run_in_preview_with_rect"},
      {[&] { return frame(2, zeros.data()); }, -3, "run_in_preview_with_rect"},
      {[&] { return frame(1, &negative); }, -3, "run_in_preview_with_rect"},
      {[&] { return by_eyes(fr, 33); }, -4, "run_in_image"},
      {[&] { return by_eyes(fr, -1); }, -7, "run_in_image",
       "from face_rect = (kob_rect*)kob_malloc(sizeof(kob_rect) * num_faces)"},
      {[&] { return by_eyes(nullptr, 1); }, -3, "run_in_image",
       "from kob_face_recognition_run_in_image_with_rect(self, image, num_faces, face_rect, "
       "face_angle, result)"},
      {[&] { return add(1, -1, 1); }, -3, "register_facedata",
       "from SartoFaceRecognizer_RegisterFace_Feature(fr, facedata->data, facedata->person_id, "
       "facedata->face_id)"},
      {[&] { return kob_face_recognition_unregister_facedata(fr, 1); }, -9, "unregister_facedata",
       "from SartoFaceRecognizer_DeleteFaceId(fr, face_id)"},
      {[&] { return kob_face_recognition_unregister_person(fr, 1); }, -9, "unregister_person",
       "from SartoFaceRecognizer_DeletePersonId(fr, person_id)"},
      {[&] { return kob_face_recognition_update_person(fr, 1, 1); }, -9, "update_person",
       "from SartoFaceRecognizer_UpdatePersonId(fr, face_id, new_person_id)"},
  };
  log_capture log;
  for (const auto& c : cases) {
    SCOPED_TRACE(&c - cases);
    EXPECT_EQ(c.call(), c.code);
    const lines errors = log.take_errors();
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors.back(),
              exception_line(c.code, c.context, "kob_face_recognition_" + c.function));
    EXPECT_EQ(results->similarity, 0);
  }

  EXPECT_EQ(by_eyes(nullptr, 0), kob_success);
  EXPECT_EQ(kob_face_recognition_create_result_buffer(fr, 0, &results), kob_err_out_of_bound);
  EXPECT_EQ(kob_face_recognition_create_result_buffer(fr, 33, &results), kob_err_out_of_bound);
  EXPECT_EQ(kob_face_recognition_get_num_faces_of_person_in_database(fr, -1), -3);
  EXPECT_EQ(log.take_errors(), lines{});
}

TEST_F(FaceRecognition, AFullHandleIsSmallAndARunAllocatesNothing) {
  const heap_monitor heap;
  const auto further = KOB_HANDLE(face_recognition);
  fr = further.get();
  fill_database();
  EXPECT_LT(heap.peak_bytes(), 4'000'000u);

  const int allocations = heap.allocations();
  run(astronaut().gray, {astronaut().box});
  preview(astronaut().gray, {astronaut().box}, {0});
  EXPECT_EQ(heap.allocations(), allocations);
}

TEST(FaceRecognitionMemory, EveryFailedAllocationIsReported) {
  const picture padded(*astronaut().gray, 1);
  fail_each_allocation([&](const heap_monitor& heap) {
    const portrait& face = astronaut();
    const int32_t id = 0;
    kob_face_recognition* fr = nullptr;
    kob_face_recognition_result* result = nullptr;
    kob_err err = kob_face_recognition_create(nullptr, &fr);
    if (!err) err = kob_face_recognition_create_result_buffer(fr, 1, &result);
    if (!err) {
      err = kob_face_recognition_run_in_image(fr, padded.get(), 1, &face.eyes.first,
                                              &face.eyes.second, result);
    }
    if (!err) {
      result->facedata.person_id = 0;
      err = kob_face_recognition_register_facedata(fr, &result->facedata);
    }
    if (!err) {
      err = kob_face_recognition_run_in_preview(fr, padded.get(), 1, &face.eyes.first,
                                                &face.eyes.second, &id, result);
    }
    EXPECT_EQ(err, heap.has_failed() ? kob_err_nomem : kob_success);
    kob_face_recognition_destroy_result_buffer(result);
    kob_face_recognition_destroy(fr);
  });
}

}  // namespace
}  // namespace kob::test
