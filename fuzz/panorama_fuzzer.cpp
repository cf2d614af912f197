// Sequences of calls on a panorama handle, of either engine.
#include "fuzz/input.h"
#include "kob/panorama.h"
#include "tests/support/handle.h"
#include "tests/support/runtime_double.h"

using namespace kob;

// The linker routes the library's waits here, so that resetting a busy handle takes no time.
extern "C" void __wrap_kob_platform_sleep(uint32_t /*milliseconds*/) {}

namespace {

constexpr int max_calls = 16;
constexpr int small_side = 48;

// Along and across the sweep. Mostly tiny, as the search for an offset grows with the square of the
// area; but it takes long frames to reach the fast blender, and large ones to refine an offset.
kob_point frame_extent(fuzz::input& in) {
  if (in.one_in(24)) return {in.between(1, small_side), in.between(1, small_side)};
  if (in.one_in(48)) return {in.between(630, 690), in.between(16, 20)};
  if (in.one_in(128)) return {in.between(240, 280), in.between(240, 250)};
  return {in.between(32, small_side), in.between(16, 28)};
}

// A window on the portrait, which repeats in all directions. Copying is much cheaper than scaling.
test::picture window_on_scene(kob_point corner, kob_point size, kob_image_format format,
                              int padding) {
  static const test::picture scene =
      test::picture::photo("astronaut").converted(kob_image_format_gray);
  const int period = scene->width;
  test::picture frame(size.x, size.y, format, padding);
  uint8_t* row = frame->data;
  for (int y = 0; y < frame->size / frame->stride; ++y, row += frame->stride) {
    const uint8_t* from = scene.pixel(0, (corner.y + y) & (period - 1));
    for (int x = 0, count = 0; x < size.x; x += count) {
      const int left = (corner.x + x) & (period - 1);
      count = std::min(size.x - x, period - left);
      std::copy_n(from + left, count, row + x);
    }
  }
  return frame;
}

// One handle, and a camera that mostly keeps to one size, format and direction.
class capture_script {
 public:
  capture_script(kob_panorama* panorama, fuzz::input& in)
      : panorama_(panorama),
        in_(in),
        direction_(in.between(PANO_DIR_RIGHT, PANO_DIR_UP)),
        size_(turned(frame_extent(in))),
        format_(in.one_of({kob_image_format_nv12, kob_image_format_nv21})) {}

  void play() {
    set_parameters();
    for (int calls = 0; calls < max_calls && !in_.exhausted(); ++calls) {
      switch (in_.between(0, 23)) {
        case 20: detect(); break;
        case 21: set_parameters(); break;
        case 22: kob_panorama_reset(panorama_); break;
        case 23: run(); break;
        default: stitch();
      }
    }
    if (!in_.one_in(16)) run();
  }

 private:
  // From along and across the sweep to x and y.
  kob_point turned(kob_point p) const {
    return direction_ >= PANO_DIR_DOWN ? kob_point{p.y, p.x} : p;
  }

  // Moves the camera on by up to that share of a frame, and a little aside.
  void pan(int percent) {
    const kob_point extent = turned(size_);
    const int sign = direction_ == PANO_DIR_LEFT || direction_ == PANO_DIR_UP ? -1 : 1;
    const kob_point step = turned({sign * in_.between(0, extent.x * percent / 100),
                                   in_.between(-extent.y / 8, extent.y / 8)});
    corner_ = {corner_.x + step.x, corner_.y + step.y};
  }

  test::picture next_picture() {
    if (in_.one_in(64)) return in_.picture(small_side);
    return window_on_scene(corner_, size_, format_, in_.between(0, 5));
  }

  void set_parameters() {
    const kob_panorama_parameters set = {in_.around(50, 90),
                                         in_.one_in(8) ? in_.around(0, 4) : direction_};
    if (kob_panorama_set_parameters(panorama_, &set) != kob_success) return;
    kob_panorama_parameters read;
    kob_panorama_get_parameters(panorama_, &read);
    fuzz::require(read.overlap_percent == set.overlap_percent);
  }

  void detect() {
    pan(7);
    const test::picture preview = next_picture();
    const kob_image record = in_.record_of(preview);
    kob_panorama_direction direction = in_.around(0, 4);
    const int32_t count =
        kob_panorama_detect_frame_to_stitch(panorama_, &record, &offset_, &direction);
    fuzz::require(count < panorama_->max_num_images);
  }

  void stitch() {
    pan(60);
    const test::picture frame = next_picture();
    const kob_image record = in_.record_of(frame);
    if (in_.one_in(2)) offset_ = {in_.around(-size_.x, size_.x), in_.around(-size_.y, size_.y)};
    kob_panorama_stitch_one_image(panorama_, &record, in_.one_in(6) ? &offset_ : nullptr);
  }

  // Whatever the run makes of the capture, a reset works after it.
  void run() {
    kob_image result;
    if (kob_panorama_run(panorama_, &result) == kob_success) {
      fuzz::require(is_sound(result));
      test::checksum(result);
    }
    if (!in_.one_in(4)) fuzz::require(kob_panorama_reset(panorama_) == kob_success);
  }

  kob_panorama* panorama_;
  fuzz::input& in_;
  kob_panorama_direction direction_;
  kob_point size_;
  kob_image_format format_;
  kob_point corner_{};
  kob_point offset_{};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::input in(data, size);
  test::runtime_double runtime;
  const kob_config config = test::config_for_gpu(kob_panorama_get_default_config, in.one_in(8));
  auto panorama = KOB_HANDLE(panorama, &config);
  if (in.one_in(2)) runtime.fail_call(in.between(0, 500));
  capture_script(panorama.get(), in).play();
  panorama.reset();
  fuzz::require(runtime.live_objects() == 0);
  return 0;
}
