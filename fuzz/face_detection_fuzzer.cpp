// Streams of frames, still images and changes of parameters on one handle.
#include "fuzz/input.h"
#include "kob/face_detection.h"
#include "tests/support/handle.h"

using namespace kob;

namespace {

constexpr int side = 96;

// The part of a picture where the whole portrait has its face.
test::picture next_scene(fuzz::input& in) {
  return in.picture(224, 224, kob_image_format_gray).cropped({50, 0, 50 + side, side});
}

// Making a handle takes longer than all the calls of a run.
kob_face_detection* fresh_handle() {
  // The handle outlives the input, so the parameters and the reset below must bring it back to one
  // known state. Without them an input would act differently after another one.
  static const auto fd = KOB_HANDLE(face_detection);
  constexpr kob_face_detection_parameters parameters = {32, 0.076f, 180, 90, 30};
  kob_face_detection_set_parameters(fd.get(), &parameters);
  kob_face_detection_reset(fd.get());
  return fd.get();
}

void set_parameters(fuzz::input& in, kob_face_detection* fd) {
  // An exhausted input gives 32 - 0 = 32 here, as in fresh_handle, where a plain draw would give
  // 0. The casts wrap extreme draws: in the 16-bit fields -1 becomes 65535 and 65536 becomes 0.
  const kob_face_detection_parameters parameters = {
      static_cast<uint32_t>(32 - in.between(0, 32)), static_cast<float>(in.around(1, 60)) / 100,
      static_cast<uint16_t>(in.around(0, 180)), static_cast<uint16_t>(in.around(0, 90)),
      static_cast<uint32_t>(in.around(1, 40))};
  kob_face_detection_set_parameters(fd, &parameters);
}

void check(const kob_face_detection_result& face, bool is_still) {
  fuzz::require(!rect_is_empty(face.rect) && face.confidence >= 50 && face.confidence <= 100);
  fuzz::require(face.rip_angle > -180 && face.rip_angle <= 180 && std::abs(face.rop_angle) <= 90);
  // A still image must give a negative id, and a preview frame one of 0 or more.
  fuzz::require(is_still == (face.tracking_id < 0));
}

void run(fuzz::input& in, kob_face_detection* fd, const test::picture& frame) {
  kob_image image = in.record_of(frame);
  if (in.one_in(8)) image.rotation = 90 * in.between(-5, 5);
  std::vector<kob_face_detection_result> faces(in.between(1, 33));
  const bool is_still = in.one_in(8);
  const int32_t count =
      (is_still ? kob_face_detection_run_in_image : kob_face_detection_run_in_preview)(
          fd, &image, faces.data(), static_cast<int32_t>(faces.size()));
  // Records with wrong fields may be refused, so other error codes pass, and a negative count
  // makes the loop below do nothing.
  fuzz::require(count != kob_err_general && count <= std::ssize(faces));
  for (int32_t i = 0; i < count; ++i) check(faces[i], is_still);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::input in(data, size);
  kob_face_detection* fd = fresh_handle();
  test::picture frame = next_scene(in);
  for (int call = 0; call < 16 && !in.exhausted(); ++call) {
    switch (in.between(0, 7)) {
      case 0: set_parameters(in, fd); break;
      case 1: kob_face_detection_reset(fd); break;
      case 2: run(in, fd, in.picture(side)); break;
      case 3: run(in, fd, next_scene(in)); break;
      // The draws 4 to 7 come here. Each move starts from the last one, so the shifts add up,
      // while cases 2 and 3 leave frame alone and the camera goes on from its old view afterwards.
      default: {  // the camera moves
        kob_rect view = {0, 0, side, side};
        rect_translate(view, in.between(-12, 12), in.between(-12, 12));
        frame = frame.cropped(view);
        run(in, fd, frame);
      }
    }
  }
  return 0;
}
