// Streams of frames through one skin smoother, CPU or GPU, checked against a smoother without a
// past.
#include "fuzz/input.h"
#include "kob/skin_smoothing.h"
#include "tests/support/handle.h"
#include "tests/support/runtime_double.h"

using namespace kob;

namespace {

constexpr int side = 150;

// Long thin frames reach lengths up to 2500 cheaply: with a breadth of at most 8 they hold no more
// than 20000 pixels, fewer than the 22500 of a full 150 × 150 frame. The last draw decides which
// way the length runs.
test::picture make_frame(fuzz::input& in) {
  if (in.one_in(8)) return in.picture(side);
  const kob_image_format format = in.one_of({kob_image_format_nv12, kob_image_format_rgba32});
  const int length = in.one_in(8) ? in.between(side, 2500) : side - in.between(0, side - 1);
  const int breadth = length > side ? in.between(1, 8) : side - in.between(0, side - 1);
  return in.one_in(2) ? in.picture(length, breadth, format) : in.picture(breadth, length, format);
}

std::vector<kob_rect> make_rois(fuzz::input& in, const test::picture& frame) {
  const int right = frame->width - 1;
  const int bottom = frame->height - 1;
  std::vector<kob_rect> rois(in.between(0, 3));
  for (kob_rect& roi : rois) {
    roi = in.one_in(6) ? kob_rect{0, 0, right, bottom} : in.rect(right, bottom);
  }
  return rois;
}

void run_frame(fuzz::input& in, const kob_config& config, kob_skin_smoothing* smoother,
               test::runtime_double& runtime) {
  const test::picture frame = make_frame(in);
  const kob_image input = in.record_of(frame);
  const std::vector<kob_rect> rois = make_rois(in, frame);
  // The count never exceeds the vector's own size, so it cannot promise more rectangles than
  // rois.data() holds, but it can be negative or leave some out.
  const int32_t num_rois = in.one_in(32) ? in.between(-1, rois.size()) : rois.size();
  // Both smoothers are run through this lambda, so they get the same input and rectangles, and
  // results that differ only in their pixel buffer.
  const auto run = [&](kob_skin_smoothing* handle, test::picture& pixels) {
    kob_image result = input;
    result.data = pixels->data;
    return kob_skin_smoothing_run(handle, &input, num_rois, rois.data(), &result);
  };

  // Both results start from the same 0xEE bytes, so the comparisons also cover bytes that a run
  // leaves alone, and a failed run must leave them all.
  test::picture blank = frame;
  std::ranges::fill(blank.bytes(), 0xEE);
  test::picture result = blank;
  if (in.one_in(8)) runtime.fail_call(in.between(0, 120));
  const kob_err code = run(smoother, result);
  runtime.fail_call(-1);
  if (code != kob_success) return fuzz::require(result.bytes() == blank.bytes());

  const auto fresh = KOB_HANDLE(skin_smoothing, &config);
  // Reading the parameters back takes over whatever the smoother holds now, including values set
  // before earlier frames.
  kob_skin_smoothing_parameters parameters;
  kob_skin_smoothing_get_parameters(smoother, &parameters);
  kob_skin_smoothing_set_parameters(fresh.get(), &parameters);
  // The run fills `blank`, so it has to stand before the comparison.
  fuzz::require(run(fresh.get(), blank) == kob_success && blank.bytes() == result.bytes());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::input in(data, size);
  test::runtime_double runtime;  // compiles the kernels once for all inputs
  kob_config config;
  kob_skin_smoothing_get_default_config(&config);
  config.acceleration.enable_gpu = in.one_in(3);
  const auto smoother = KOB_HANDLE(skin_smoothing, &config);
  for (int frames = in.between(1, 4); frames > 0; --frames) {
    if (in.one_in(2)) {
      const kob_skin_smoothing_parameters parameters = {in.around(0, smoother->max_strength)};
      kob_skin_smoothing_set_parameters(smoother.get(), &parameters);
    }
    if (in.one_in(8)) kob_skin_smoothing_reset(smoother.get());
    run_frame(in, config, smoother.get(), runtime);
  }
  return 0;
}
