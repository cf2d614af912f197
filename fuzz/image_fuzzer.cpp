// The image utilities, the geometry and the Kalman filter.
#include "fuzz/input.h"
#include "image/owned_image.h"
#include "kob/kob.h"

using namespace kob;

namespace {

constexpr int side = 96;

void call_image_function(fuzz::input& in, kob_image& src, owned_image& result) {
  // An image may be its own source, but a caller's memory may never be re-created.
  const kob_image* from = in.one_in(4) ? result.get() : &src;
  // Keeps the work and the memory of a call small: with side at 96, a source that claims more than
  // 384 pixels either way is dropped. Zero and negative sizes still go through.
  if (from->width > 4 * side || from->height > 4 * side) return;
  switch (in.between(0, 5)) {
    case 0: kob_image_convert(from, result.get(), in.around(0, 5)); break;
    case 1: kob_image_clone(from, result.get()); break;
    case 2: kob_image_sample_gray(result.get(), from, in.around(1, 5)); break;
    // Reads src and not from, which may be the result itself.
    case 3: kob_image_copy(result.get(), &src); break;
    // Works in place, so later calls see the flipped pixels of the same picture.
    case 4: kob_image_hflip(&src); break;
    default:
      kob_image_warp_by_2points(from, in.point(side, side), in.point(side, side), result.get(),
                                in.point(side, side), in.point(side, side));
  }
}

void call_geometry(fuzz::input& in) {
  kob_rect a = in.rect(side, side);
  const kob_rect b = in.rect(side, side);
  const kob_point p = in.point(side, side);
  const kob_point q = in.point(side, side);
  // The distance must be above 0 even when both points are equal, as they are for an exhausted
  // input.
  fuzz::require(kob_point_dist(&p, &q) > 0 && kob_rect_get_intersecting_area(&a, &b) >= 0);
  kob_rect_rotate(&a, &a, &p, in.around(-360, 360));
  kob_rect_scale(&a, &a, in.around(0, 9), in.around(0, 9));
  kob_rect_move(&a, q.x, q.y);

  kob_kalmanfilter1d32i filter = {
      p.x, p.y, {a.left, a.top, a.right, a.bottom}, {b.left, 0, 0, b.top}, q.x};
  kob_kalmanfilter1d32i_filter(&filter, &q.y, in.around(0, 5), nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::input in(data, size);
  const test::picture picture = in.picture(side);
  // Kept over the calls, so a function can meet an image left in another size or format by an
  // earlier one.
  owned_image result;
  while (!in.exhausted()) {
    kob_image src = in.record_of(picture);
    if (src.stride < 64 * side) call_image_function(in, src, result);
    call_geometry(in);
  }
  return 0;
}
