// Sequences of calls on a panorama handle, of either engine.
#include "fuzz/input.h"
#include "kob/panorama.h"
#include "tests/support/runtime_double.h"

using namespace kob;

namespace {

constexpr int max_side = 160;

// One handle, and a camera that mostly keeps to one size and format.
class capture_script {
 public:
  capture_script(kob_panorama* panorama, fuzz::input& in)
      : panorama_(panorama),
        in_(in),
        width_(max_side - in.between(0, max_side - 1)),
        height_(max_side - in.between(0, max_side - 1)),
        format_(in.one_of({kob_image_format_nv12, kob_image_format_nv21})) {}

  void play() {
    set_parameters();
    while (!in_.exhausted()) {
      switch (in_.between(0, 11)) {
        case 0: restart(); break;
        case 1: set_parameters(); break;
        case 2:
        case 3:
        case 4: detect(); break;
        default: stitch();
      }
    }
    restart();
  }

 private:
  test::picture next_picture() {
    return in_.one_in(12) ? in_.picture(max_side) : in_.picture(width_, height_, format_);
  }

  void set_parameters() {
    const kob_panorama_parameters set = {in_.around(50, 90), in_.around(0, 4)};
    if (kob_panorama_set_parameters(panorama_, &set) != kob_success) return;
    kob_panorama_parameters read;
    kob_panorama_get_parameters(panorama_, &read);
    fuzz::require(read.overlap_percent == set.overlap_percent);
  }

  void detect() {
    const test::picture preview = next_picture();
    const kob_image record = in_.record_of(preview);
    kob_panorama_direction direction = in_.around(0, 4);
    const int32_t count =
        kob_panorama_detect_frame_to_stitch(panorama_, &record, &offset_, &direction);
    fuzz::require(count < panorama_->max_num_images);
  }

  void stitch() {
    const test::picture frame = next_picture();
    const kob_image record = in_.record_of(frame);
    if (in_.one_in(2)) offset_ = {in_.around(-width_, width_), in_.around(-height_, height_)};
    kob_panorama_stitch_one_image(panorama_, &record, in_.one_in(3) ? &offset_ : nullptr);
  }

  // A reset would wait a second for a capture that has ended, so the run comes first.
  void restart() {
    kob_image result;
    if (kob_panorama_run(panorama_, &result) == kob_success) {
      fuzz::require(is_sound(result));
      test::checksum(result);
    }
    fuzz::require(kob_panorama_reset(panorama_) == kob_success);
  }

  kob_panorama* panorama_;
  fuzz::input& in_;
  int width_;
  int height_;
  kob_image_format format_;
  kob_point offset_{};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::input in(data, size);
  test::runtime_double runtime;
  kob_config config;
  kob_panorama_get_default_config(&config);
  config.acceleration.enable_gpu = in.one_in(3);
  kob_panorama* panorama = nullptr;
  fuzz::require(kob_panorama_create(&config, &panorama) == kob_success);
  if (in.one_in(4)) runtime.fail_call(in.between(0, 1000));
  capture_script(panorama, in).play();
  kob_panorama_destroy(panorama);
  fuzz::require(runtime.live_objects() == 0);
  return 0;
}
