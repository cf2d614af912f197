// Object tracking over frames that move, change size and give way to other scenes.
#include "fuzz/input.h"
#include "kob/object_tracking.h"
#include "tests/support/handle.h"

using namespace kob;

namespace {

constexpr int min_segmented_side = 120;
constexpr int usual_side = 128;
constexpr int max_side = 200;       // large enough to be reduced for segmentation
constexpr int max_other_side = 32;  // of a frame in any format
constexpr int max_calls = 12;       // enough to finish a training job and start the next

// Blots of vivid colours. Only a target that stands out so much has its models updated.
test::picture blots(fuzz::input& in, int width, int height, kob_image_format format) {
  const int count = in.between(4, 24);
  return test::picture::noise(count, count, kob_image_format_rgba32, 0, in.between(0, 255))
      .resized(round_up(width, 2), round_up(height, 2))
      .converted(format);
}

test::picture any_frame(fuzz::input& in, kob_image_format format) {
  const int least = in.one_in(4) ? 1 : min_segmented_side;
  const int most = in.one_in(16) ? max_side : usual_side;
  const int width = in.between(least, most);
  const int height = in.between(least, most);
  return in.one_in(3) ? blots(in, width, height, format) : in.picture(width, height, format);
}

// Moves the scene: its bytes wrap around.
void shift(fuzz::input& in, test::picture& frame) {
  std::vector<uint8_t>& bytes = frame.bytes();
  const size_t across = 4 * in.between(0, 8);
  const size_t down = in.between(0, 8);
  const auto middle = bytes.begin() + (across + down * frame->stride) % bytes.size();
  const std::vector<uint8_t> head(bytes.begin(), middle);  // std::rotate would go byte by byte
  std::ranges::copy(head, std::copy(middle, bytes.end(), bytes.begin()));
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
      case 2: run(in, tracking.get(), in.picture(max_other_side)); break;
      case 3: kob_object_tracking_remove_object(tracking.get(), in.around(0, 2)); [[fallthrough]];
      case 4: add_object(in, tracking.get(), frame); break;
      default: shift(in, frame);
    }
    run(in, tracking.get(), frame);
  }
  return 0;
}
