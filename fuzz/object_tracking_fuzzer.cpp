// Object tracking over frames that move, change size and give way to other scenes.
#include "fuzz/input.h"
#include "kob/object_tracking.h"
#include "tests/support/handle.h"

using namespace kob;

namespace {

constexpr int min_segmented_side = 120;
constexpr int max_side = 200;
constexpr int max_calls = 16;

test::picture any_frame(fuzz::input& in, kob_image_format format) {
  const int least = in.one_in(4) ? 1 : min_segmented_side;
  const int width = in.between(least, max_side);
  const int height = in.between(least, max_side);
  return in.picture(width, height, format);
}

// Moves the scene: its bytes wrap around.
void shift(fuzz::input& in, test::picture& frame) {
  std::vector<uint8_t>& bytes = frame.bytes();
  const size_t across = 4 * in.between(0, 8);
  const size_t down = in.between(0, 8);
  std::rotate(bytes.begin(), bytes.begin() + (across + down * frame->stride) % bytes.size(),
              bytes.end());
}

void add_object(fuzz::input& in, kob_object_tracking* tracking, const test::picture& frame) {
  const int x = (frame->width / 2 + in.between(0, max_side)) % frame->width;
  const int y = (frame->height / 2 + in.between(0, max_side)) % frame->height;
  const kob_rect rect =
      in.one_in(8) ? in.rect(frame->width, frame->height) : kob_rect{x, y, x + 1, y + 1};
  const kob_image image = in.record_of(frame);
  kob_object_tracking_add_object(tracking, &image, &rect);
}

void run(fuzz::input& in, kob_object_tracking* tracking, const test::picture& frame) {
  const kob_image image = in.record_of(frame);
  kob_object_tracking_result result;
  if (kob_object_tracking_run(tracking, &image, &result, 1) != 1) return;
  fuzz::require(result.tracking_id == 1 && result.confidence == (result.tracked ? 100 : 0));
  fuzz::require(result.box.left >= 0 && result.box.top >= 0 && result.box.right < image.width &&
                result.box.bottom >= result.box.top);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::input in(data, size);
  const auto tracking = KOB_HANDLE(object_tracking);
  const kob_image_format format = in.one_of({kob_image_format_nv12, kob_image_format_yuy2});
  test::picture frame = any_frame(in, format);
  add_object(in, tracking.get(), frame);
  for (int call = 0; call < max_calls && !in.exhausted(); ++call) {
    switch (in.between(0, 15)) {
      case 0:
      case 1: frame = any_frame(in, format); break;
      case 2: run(in, tracking.get(), in.picture(max_side)); break;
      case 3: kob_object_tracking_remove_object(tracking.get(), in.around(0, 2)); [[fallthrough]];
      case 4: add_object(in, tracking.get(), frame); break;
      default: shift(in, frame);
    }
    run(in, tracking.get(), frame);
  }
  return 0;
}
