/*
 * Runs face detection through its C interface on pictures whose faces lie in known places. Heads
 * cut from a photo are scaled, rolled and pasted into frames, which go to a handle as stills or as
 * the frames of a stream; the boxes, angles and tracking ids are then compared with what the
 * drawing implies. The fixture gives each of its tests a new handle, so ids and the round of poses
 * start afresh, while within a test the order of preview calls matters, since each leaves state
 * for the next. The memory tests make their own handles under a heap monitor.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <numbers>

#include "kob/face_detection.h"
#include "tests/support/allocation_failure.h"
#include "tests/support/handle.h"
#include "tests/support/log_capture.h"
#include "tests/support/picture.h"

namespace kob {
namespace {

using test::exception_line;
using test::lines;
using test::picture;
using face = kob_face_detection_result;
using parameters = kob_face_detection_parameters;

constexpr kob_image_format gray = kob_image_format_gray;
// The settings of a new handle, in field order: number of faces, least face ratio, rip range, rop
// range and rollover frames. A test below compares them byte for byte with what the handle
// reports.
constexpr parameters defaults = {32, 0.076f, 135, 90, 30};
constexpr parameters upright_only = {32, 0.076f, 0, 0, 30};

// The astronaut's head in the middle of a square, rolled clockwise. Her face is half the side.
picture portrait(int side = 100, int roll = 0) {
  // Static, so the photo is loaded and converted once however many heads are drawn from it.
  static const picture photo = picture::photo("astronaut").converted(gray);
  // The roll is undone in the source: each target pixel looks up where it came from, so no holes
  // appear. For side 100 and roll 0, c is 2 and s is 0, and the corner (0, 0) reads photo pixel
  // (224 - 100, 119 - 100) = (124, 19). At a roll of 45 a corner would reach about 141 rows above
  // row 119, hence the clamp to row 0.
  const double c = 200 * std::cos(roll * std::numbers::pi / 180) / side;
  const double s = 200 * std::sin(roll * std::numbers::pi / 180) / side;
  picture head(side, side, gray);
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      const int dx = x - side / 2;
      const int dy = y - side / 2;
      *head.pixel(x, y) = *photo.pixel(std::lround(224 + c * dx + s * dy),
                                       std::max(0L, std::lround(119 + c * dy - s * dx)));
    }
  }
  return head;
}

// Pastes each head with its top left corner at the given point. The frame is 140 high, so a head
// may have a side of up to 140.
picture frame_with(std::initializer_list<std::pair<picture, kob_point>> heads) {
  picture frame(280, 140, gray);
  for (const auto& [head, at] : heads) frame.paste(head, at.x, at.y);
  return frame;
}

class FaceDetection : public testing::Test {
 protected:
  // A failed ASSERT leaves only this function, not the test that called it.
  void set(const parameters& values) {
    ASSERT_EQ(kob_face_detection_set_parameters(fd.get(), &values), kob_success);
  }

  std::vector<face> still(const picture& image, int32_t max_result = 32) {
    return run(kob_face_detection_run_in_image, image, max_result);
  }

  std::vector<face> preview(const picture& image, int32_t max_result = 32) {
    return run(kob_face_detection_run_in_preview, image, max_result);
  }

  // Keeps the order in which the detector lists the faces, so comparisons with these ids check
  // that order too.
  std::vector<int> ids_in(const picture& frame, int32_t max_result = 32) {
    std::vector<int> ids;
    for (const face& f : preview(frame, max_result)) ids.push_back(f.tracking_id);
    return ids;
  }

  test::handle<kob_face_detection> fd = KOB_HANDLE(face_detection);

 private:
  // Serves both entry points, which share a signature. A negative count is an error code: it fails
  // the expectation and yields an empty list, because ASSERT cannot be used in a function that
  // returns a value.
  std::vector<face> run(auto function, const picture& image, int32_t max_result) {
    std::vector<face> faces(max_result);
    const int32_t count = function(fd.get(), image.get(), faces.data(), max_result);
    EXPECT_GE(count, 0);
    faces.resize(std::max(count, 0));
    return faces;
  }
};

// The eyes are expected at 0.28 and 0.72 of the box's width and 0.33 of its height. The
// astronaut's eyes are 44 pixels apart, so her box should be about 44 / 0.44 = 100 wide, with its
// left edge near 203 - 28 = 175.
TEST_F(FaceDetection, BoxesTheFacesOfPhotosAroundTheirEyes) {
  const struct {
    const char* photo;
    kob_point left_eye;
    kob_point right_eye;
  } cases[] = {{"astronaut", {203, 101}, {247, 103}}, {"grace_hopper", {223, 191}, {306, 188}}};
  for (const auto& [photo, left_eye, right_eye] : cases) {
    const std::vector<face> faces = still(picture::photo(photo));
    ASSERT_EQ(faces.size(), 1u) << photo;
    // The names bind by position, so they have to follow the field order of the result struct.
    const auto& [box, confidence, rip_angle, rop_angle, tracking_id] = faces[0];
    const double side = rect_width(box);
    EXPECT_NEAR((left_eye.x - box.left) / side, 0.28, 0.06);
    EXPECT_NEAR((right_eye.x - box.left) / side, 0.72, 0.06);
    EXPECT_NEAR((left_eye.y - box.top) / side, 0.33, 0.06);
    EXPECT_NEAR(rip_angle, 0, 10);
    EXPECT_NEAR(rop_angle, 0, 30);
    EXPECT_GT(confidence, 50);
    // A still belongs to no stream, so its faces carry -1 in place of an id.
    EXPECT_EQ(tracking_id, -1);
  }
  EXPECT_TRUE(still(picture::photo("coffee")).empty());
  // One pixel narrower than the smallest supported face of 32. That counts as a picture without
  // faces, not as an error.
  EXPECT_TRUE(still(picture(31, 400, gray)).empty());
}

TEST_F(FaceDetection, FindsEveryRollWithinItsRange) {
  set({32, 0.3f, 180, 90, 30});
  // Sixteen rolls from -165 to 180, in steps of 23 so that they fall at varying distances from the
  // poses searched.
  for (int roll = -165; roll <= 180; roll += 23) {
    const std::vector<face> faces = still(portrait(100, roll));
    ASSERT_EQ(faces.size(), 1u) << roll;
    // The remainder takes the short way round the circle: an answer of -175 for a roll of 180
    // differs by -355, which becomes 5.
    EXPECT_LE(std::abs(std::remainder(faces[0].rip_angle - roll, 360)), 15) << roll;
  }
  set({32, 0.3f, 45, 90, 30});
  EXPECT_EQ(still(portrait(100, 30)).size(), 1u);
  EXPECT_TRUE(still(portrait(100, 90)).empty());
}

TEST_F(FaceDetection, AnglesAreRelativeToTheRotationOfTheImage) {
  set(upright_only);
  // 450 is a quarter turn plus a full one, so rotations beyond 360 have to work as well. The head
  // is rolled by the same angle as the image claims to be turned, which leaves it upright relative
  // to that rotation.
  for (const int rotation : {90, 180, -90, 450}) {
    picture turned = portrait(100, rotation);
    turned->rotation = rotation;
    const std::vector<face> faces = still(turned);
    ASSERT_EQ(faces.size(), 1u) << rotation;
    EXPECT_EQ(faces[0].rip_angle, 0);
  }
}

// The checksum covers the raw bytes of both results, so a change of one unit in a box, confidence
// or angle shows up, as does any format that converts to other gray values than the rest.
TEST_F(FaceDetection, GivesFacesOfOnePinnedChecksumForEveryFormat) {
  picture scene = picture::photo("astronaut").resized(256, 256).cropped({0, 0, 256, 128});
  // 154 + 102 = 256, so the second portrait ends flush with the right edge of the scene.
  scene.paste(picture::photo("grace_hopper").resized(102, 120), 154, 0);
  for (kob_image_format format = 0; format <= kob_image_format_nv21; ++format) {
    if (format == gray) continue;  // whose conversion has other weights
    const std::vector<face> faces = still(scene.converted(format, 6));
    ASSERT_EQ(faces.size(), 2u) << format;
    EXPECT_EQ(test::checksum({reinterpret_cast<const uint8_t*>(faces.data()), 2 * sizeof(face)}),
              1318896761u)
        << format;
  }
}

// The faces are half as wide as their heads, 40 and 70 pixels. The ratio is taken of the frame's
// shorter side: 0.4 of 140 is 56, which rules out the first face and keeps the second.
TEST_F(FaceDetection, KeepsToItsLimits) {
  const picture frame = frame_with({{portrait(80), {0, 0}}, {portrait(140), {140, 0}}});
  EXPECT_EQ(still(frame).size(), 2u);
  EXPECT_EQ(still(frame, 1).size(), 1u);
  ASSERT_EQ(ids_in(frame), (std::vector{0, 1}));

  set({32, 0.4f, 135, 90, 30});
  EXPECT_EQ(still(frame).size(), 1u);
  // New parameters do not start a new stream: the larger face keeps id 1 while the smaller is
  // dropped.
  EXPECT_EQ(ids_in(frame), std::vector{1});

  set({1, 0.076f, 0, 0, 30});
  // The ratio would admit the small face again, but the one place is held by the face already
  // being tracked.
  EXPECT_EQ(ids_in(frame, 1), std::vector{1});
}

TEST_F(FaceDetection, FollowsAMovingFace) {
  const picture head = portrait();
  // Each frame moves the head 5 pixels to the right and 1 down. At the last step it spans 180 to
  // 280 across and 36 to 136 down, so it never leaves the frame.
  for (int left = 0; left <= 180; left += 5) {
    const std::vector<face> faces = preview(frame_with({{head, {left, left / 5}}}));
    ASSERT_EQ(faces.size(), 1u) << left;
    EXPECT_EQ(faces[0].tracking_id, 0);
    EXPECT_NEAR(rect_centre(faces[0].rect).x, left + 50, 8);
    EXPECT_NEAR(rect_centre(faces[0].rect).y, left / 5 + 50, 8);
  }
}

TEST_F(FaceDetection, FindsAFaceAgainWhenTheLightChanges) {
  picture frame = portrait();
  ASSERT_EQ(ids_in(frame), std::vector{0});
  // Darkens the frame in place, taking a value of 240 to 80. The face has not moved, so it must
  // keep its id rather than come back as a new one.
  for (uint8_t& value : frame.bytes()) value /= 3;
  EXPECT_EQ(ids_in(frame), std::vector{0});
}

// The stream shares its poses out over 30 frames, and the one for -120 is not among those of the
// first 15. A still searches its whole range at once and finds the face straight away.
TEST_F(FaceDetection, ReachesAPoseWhenItsTurnComes) {
  const picture frame = portrait(100, -120);
  for (int i = 0; i < 15; ++i) ASSERT_TRUE(preview(frame).empty()) << i;
  set(defaults);
  EXPECT_EQ(still(frame).size(), 1u);
  // Neither setting equal parameters nor running a still may restart the round. The last preview
  // is the 25th frame of the stream but only the tenth since then, and the tenth frame of a fresh
  // round finds nothing, as the first loop showed.
  for (int i = 15; i < 24; ++i) preview(frame);
  EXPECT_EQ(preview(frame).size(), 1u);
}

// The left face is lost in the third frame. When it returns it is a new face with id 2, listed
// after the older one; its former id 0 stays used up.
TEST_F(FaceDetection, ReusesIdsOnlyInANewStream) {
  set(upright_only);
  const picture head = portrait();
  const picture left = frame_with({{head, {0, 0}}});
  picture right = frame_with({{head, {180, 0}}});
  const picture both = frame_with({{head, {0, 0}}, {head, {180, 0}}});
  EXPECT_EQ(ids_in(left), std::vector{0});
  EXPECT_EQ(ids_in(both), (std::vector{0, 1}));
  EXPECT_EQ(ids_in(right), std::vector{1});
  EXPECT_EQ(ids_in(both), (std::vector{1, 2}));

  EXPECT_EQ(kob_face_detection_reset(fd.get()), kob_success);
  EXPECT_EQ(ids_in(left), std::vector{0});
  EXPECT_EQ(ids_in(right), std::vector{1});
  // 360 means the same orientation as 0, yet the changed value starts a new stream, so the ids
  // begin at 0 again.
  right->rotation = 360;
  EXPECT_EQ(ids_in(right), std::vector{0});
}

// One rollover frame puts the whole search into the first preview, so the rolled head is found at
// once. After the range shrinks to upright poses, the blank frame loses it with no pose left to
// look for it. The next head gets id 1, which shows that the old face is gone and its id not
// reused.
TEST_F(FaceDetection, DropsALostFaceWhosePosesAreNoLongerSearched) {
  set({32, 0.076f, 135, 90, 1});
  ASSERT_EQ(preview(portrait(100, 90)).size(), 1u);
  set(upright_only);
  EXPECT_TRUE(preview(picture(100, 100, gray)).empty());
  EXPECT_EQ(ids_in(portrait()), std::vector{1});
}

TEST_F(FaceDetection, RefusesParametersOutOfRange) {
  const char* faces = "parameters.max_num_faces > 0 && parameters.max_num_faces <= MAX_NUM_FACES";
  const char* ratio = "parameters.min_face_ratio > 0.0f && parameters.min_face_ratio < 1.0f";
  // Two rows break two rules at once and so pin the order of the checks: rollover frames come
  // before the rip range, and that before the rop range. NAN is refused because every comparison
  // with it is false; a test written as "<= 0 or >= 1" would let it through.
  const std::pair<parameters, const char*> cases[] = {
      {{0, 0.1f, 0, 0, 1}, faces},
      {{33, 0.1f, 0, 0, 1}, faces},
      {{1, 1, 0, 0, 1}, ratio},
      {{1, NAN, 0, 0, 1}, ratio},
      {{1, 0.1f, 181, 0, 0}, "parameters.num_rollover_frames > 0"},
      {{1, 0.1f, 181, 91, 1}, "parameters.rip_range <= 180"},
      {{1, 0.1f, 0, 91, 1}, "parameters.rop_range <= 90"}};
  test::log_capture log;
  for (const auto& [values, context] : cases) {
    EXPECT_EQ(kob_face_detection_set_parameters(fd.get(), &values), kob_err_invalid_argument);
    // An error leaves one line where it arises and another in the C function that passes it on,
    // innermost first.
    EXPECT_EQ(
        log.take_errors(),
        (lines{exception_line(kob_err_invalid_argument, context, "fd_context::set_parameters"),
               exception_line(kob_err_invalid_argument, "from context->set_parameters(*params)",
                              "kob_face_detection_set_parameters")}));
  }
  // Read after all the refusals, so no refused set may have stored even its valid fields.
  parameters kept;
  EXPECT_EQ(kob_face_detection_get_parameters(fd.get(), &kept), kob_success);
  EXPECT_EQ(std::memcmp(&kept, &defaults, sizeof kept), 0);
}

TEST_F(FaceDetection, RefusesBadImagesAndResultArrays) {
  const char* record =
      "image->width > 0 && image->height > 0 && image->rotation % 90 == 0 && image->size > 0 && "
      "image->data != NULL";
  const char* fetch = "from fetch_gray_image(image, &gray_image, &gray_image_buffer)";
  const char* array = "result != NULL && max_result > 0 && max_result <= MAX_NUM_FACES";
  // Each row spoils one field of a sound 100 by 100 image, or the result count. 9999 is one byte
  // short of the pixels and 99 one short of a row. The last row asks for 4 results where the
  // handle allows 3 faces: it is refused too, but without a log line.
  const struct {
    int32_t kob_image::*field;
    int32_t value;
    int32_t max_result;
    const char* context;
    kob_err code = kob_err_invalid_argument;
  } cases[] = {{&kob_image::size, 0, 1, record},
               {&kob_image::rotation, 45, 1, record},
               {&kob_image::size, 9999, 1, fetch},
               {&kob_image::stride, 99, 1, fetch},
               {&kob_image::format, 9, 1, fetch, kob_err_not_supported},
               {&kob_image::rotation, 0, 0, array},
               {&kob_image::rotation, 0, 33, array},
               {&kob_image::rotation, 0, 4, nullptr}};
  set({3, 0.076f, 0, 0, 1});
  const picture head = portrait();
  test::log_capture log;
  for (const auto& [field, value, max_result, context, code] : cases) {
    // Copies the image record, so the next row starts from a sound one.
    kob_image image = *head;
    image.*field = value;
    face result{};
    EXPECT_EQ(kob_face_detection_run_in_image(fd.get(), &image, &result, max_result), code);
    EXPECT_EQ(kob_face_detection_run_in_preview(fd.get(), &image, &result, max_result), code);
    // A refused run leaves the caller's result as it was.
    EXPECT_EQ(result.confidence, 0);
    EXPECT_EQ(
        log.take_errors(),
        (!context ? lines{}
                  : lines{exception_line(code, context, "kob_face_detection_run_in_image"),
                          exception_line(code, context, "kob_face_detection_run_in_preview")}));
  }
}

TEST_F(FaceDetection, RefusesWhatIsNoHandle) {
  parameters values = defaults;
  face result;
  const picture head = portrait();
  using handle = kob_face_detection*;
  const std::pair<std::string, std::function<kob_err(handle)>> calls[] = {
      {"reset", kob_face_detection_reset},
      {"set_parameters", [&](handle h) { return kob_face_detection_set_parameters(h, &values); }},
      {"get_parameters", [&](handle h) { return kob_face_detection_get_parameters(h, &values); }},
      {"run_in_image",
       [&](handle h) { return kob_face_detection_run_in_image(h, head.get(), &result, 1); }}};
  // The array holds a copy of the public struct followed by a zeroed element. The copy does not
  // bring the context along, so calls on it end in the assertion on the context, with another code
  // than for null.
  kob_face_detection copy[2] = {*fd};
  test::log_capture log;
  for (const auto& [name, call] : calls) {
    const std::string function = "kob_face_detection_" + name;
    EXPECT_EQ(call(nullptr), kob_err_invalid_argument);
    EXPECT_EQ(call(copy), kob_err_general);
    EXPECT_EQ(log.take_errors(),
              (lines{exception_line(kob_err_invalid_argument, "fd != NULL", function),
                     "KOB_ASSERTcontext != NULL FAILED @ " + function + "()"}));
  }
  // The real handle is still owned by the fixture, which destroys it later, so destroying the copy
  // must leave it intact.
  kob_face_detection_destroy(copy);
  kob_face_detection_destroy(nullptr);
}

TEST(FaceDetectionCreate, TakesAnyVersionButNoAcceleration) {
  kob_config config;
  ASSERT_EQ(kob_face_detection_get_default_config(&config), kob_success);
  config.version.major = 7;
  const auto fd = KOB_HANDLE(face_detection, &config);
  EXPECT_EQ(fd->version.major, 7);
  EXPECT_EQ(fd->min_supported_face_size, 32);

  config.gpu_supported = 1;
  // Any value other than kob_false is refused, not just kob_true, and even where the config says
  // that a GPU is supported.
  config.acceleration.enable_gpu = 2;
  // Starts out pointing at a live handle, so the null below shows that a failed create clears the
  // output. The handle itself still belongs to fd.
  kob_face_detection* refused = fd.get();
  test::log_capture log;
  EXPECT_EQ(kob_face_detection_create(&config, &refused), kob_err_not_supported);
  EXPECT_EQ(refused, nullptr);
  EXPECT_EQ(log.take_errors(),
            lines{exception_line(kob_err_not_supported,
                                 "cond: kob_fd_config->acceleration.enable_gpu == kob_false",
                                 "kob_face_detection_create")});
}

TEST(FaceDetectionMemory, RunningOutIsReportedAndTheNextCallSucceeds) {
  const picture frame = portrait(80).converted(kob_image_format_rgba32);
  test::fail_each_allocation([&](test::heap_monitor& heap) {
    kob_face_detection* made = nullptr;
    const kob_err created = kob_face_detection_create(nullptr, &made);
    // Takes ownership before the assertion, so a handle that was made is destroyed even if the
    // assertion leaves the function.
    const test::handle<kob_face_detection> fd(made, kob_face_detection_destroy);
    ASSERT_EQ(created, heap.has_failed() ? kob_err_general : kob_success);
    if (!fd) return;

    face result;
    const int32_t count = kob_face_detection_run_in_preview(fd.get(), frame.get(), &result, 1);
    if (heap.has_failed()) {
      // The count doubles as the error code. Which of the two codes appears depends on the
      // allocation that failed.
      EXPECT_TRUE(count == kob_err_nomem || count == kob_err_general) << count;
      // After a reset the same handle must find the face, so a failure halfway may not leave it
      // unusable.
      kob_face_detection_reset(fd.get());
      EXPECT_EQ(kob_face_detection_run_in_preview(fd.get(), frame.get(), &result, 1), 1);
    } else {
      EXPECT_EQ(count, 1);
    }
  });
}

TEST(FaceDetectionMemory, StaysSmallAndSteadyOverAStream) {
  const picture face_frame = picture::photo("astronaut").resized(640, 480).converted(gray);
  const picture empty_frame = picture::photo("coffee").resized(640, 480).converted(gray);
  test::heap_monitor heap;
  const auto fd = KOB_HANDLE(face_detection);
  // Five frames with a face and four without take the stream through finding, tracking and losing;
  // the comparison with i < 5 expects one face, then none. What stays allocated after the reset is
  // the handle's resting size.
  const auto bytes_after_a_round = [&] {
    face result;
    for (int i = 0; i < 9; ++i) {
      const picture& frame = i < 5 ? face_frame : empty_frame;
      EXPECT_EQ(kob_face_detection_run_in_preview(fd.get(), frame.get(), &result, 1), i < 5);
    }
    kob_face_detection_reset(fd.get());
    return heap.live_bytes();
  };
  // The first round may leave memory that the handle keeps for reuse. The second must add nothing,
  // or a long stream would grow without end.
  const size_t first = bytes_after_a_round();
  EXPECT_EQ(bytes_after_a_round(), first);
  EXPECT_LT(heap.peak_bytes(), 12'000'000u);
}

// A stream keeps its working memory from frame to frame; a still brings its own and frees it.
TEST(FaceDetectionMemory, AStillKeepsNoneAndLeavesTheStreamItsOwn) {
  const picture frame = picture::photo("astronaut").resized(640, 480).converted(gray);
  const picture still = picture::photo("astronaut").resized(4000, 3000).converted(gray);
  test::heap_monitor heap;
  const auto fd = KOB_HANDLE(face_detection);
  const parameters small_faces = {32, 0.01f, 0, 0, 30};
  ASSERT_EQ(kob_face_detection_set_parameters(fd.get(), &small_faces), kob_success);
  // With room for more faces than the frame holds, every frame runs the detector.
  std::array<face, 4> result;
  const auto run = [&](auto function, const picture& image) {
    return function(fd.get(), image.get(), result.data(), result.size());
  };
  // Two frames, so that the buffers for both a first find and a face already tracked exist before
  // the baseline is taken.
  for (int i = 0; i < 2; ++i) ASSERT_EQ(run(kob_face_detection_run_in_preview, frame), 1);
  const size_t streaming = heap.live_bytes();

  EXPECT_GE(run(kob_face_detection_run_in_image, still), 1);
  // The still has 12 million pixels, so the bound asks for more than three bytes for each on top
  // of the stream's memory. This proves that the still really used memory of its own, without
  // which the next check would say little.
  EXPECT_GT(heap.peak_bytes(), streaming + 36'000'000);
  EXPECT_EQ(heap.live_bytes(), streaming);

  // A further frame has to manage without a single allocation, which also shows that the still did
  // not take the stream's buffers away.
  const int allocations = heap.allocations();
  EXPECT_EQ(run(kob_face_detection_run_in_preview, frame), 1);
  EXPECT_EQ(heap.allocations(), allocations);
  EXPECT_EQ(heap.live_bytes(), streaming);
}

}  // namespace
}  // namespace kob
