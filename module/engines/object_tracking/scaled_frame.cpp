/*
 * Provides the frame that the tracker works on, either the caller's pixels as they are or a
 * resized copy that is filled only where it is needed. borrow() marks the whole frame as sampled
 * and resize() marks nothing. covering() then widens the sampled rectangle to hold a requested
 * area, so it has to be called before pixels of that area are read.
 */
#include "module/engines/object_tracking/scaled_frame.h"

#include "image/sampling.h"

namespace kob::object_tracking {
namespace {

constexpr int tile = 16;  // pixels; a window that creeps along should not sample a sliver each time
constexpr int cache_line = 64;  // bytes

// A new frame is not in the cache, and its rows are read too briefly and too far apart for a
// processor to foresee the next. Asking for all of them first lets the waits overlap.
template <int Bytes>
void fetch_and_sample(plane<uint8_t> dst, plane<const uint8_t> src, const kob_rect& area,
                      int64_t step_x, int64_t step_y) {
  const int64_t begin = (area.left * step_x >> resample_fraction_bits) * Bytes;
  const int64_t end = (area.right * step_x >> resample_fraction_bits) * Bytes;
  for (int y = area.top; y < area.bottom; ++y) {
    const uint8_t* row = src.row(static_cast<int>(y * step_y >> resample_fraction_bits));
    for (int64_t x = begin; x < end; x += cache_line) __builtin_prefetch(row + x);
  }
  sample_nearest<Bytes>(dst, src, area, step_x, step_y);
}

}  // namespace

void scaled_frame::borrow(const frame& source) {
  view_ = source;
  // With everything marked, covering() returns at once and never samples into bytes_, which a
  // borrowed view does not use.
  sampled_ = {0, 0, source.width, source.height};
}

bool scaled_frame::resize(const frame& source, int width, int height) {
  const uint64_t area = static_cast<uint64_t>(width) * height;
  // At 260 × 192, nv12 takes 49920 bytes of luma and half as many of chroma, 74880 in all; yuy2
  // takes 99840.
  if (!bytes_.allocate(source.is_nv12() ? area * 3 / 2 : area * 2)) return false;
  source_ = source;
  view_ = {source.format, width, height, source.is_nv12() ? width : 2 * width, bytes_.data()};
  // Directly behind the luma, where sample() writes it as the row numbered height().
  if (source.is_nv12()) view_.chroma = bytes_.data() + area;
  sampled_ = {};
  return true;
}

const frame& scaled_frame::covering(const otrecti& area) {
  // Columns 37 to 75 widen to 32 to 80, or to the frame's edge if that comes first.
  const kob_rect wanted = {area.x / tile * tile, area.y / tile * tile,
                           std::min(round_up(area.right(), tile), width()),
                           std::min(round_up(area.bottom(), tile), height())};
  // An empty rectangle at the wanted corner keeps the union from reaching back to the frame's
  // origin. The last of the four bands then samples everything.
  if (rect_is_empty(sampled_)) sampled_ = {wanted.left, wanted.top, wanted.left, wanted.top};
  const kob_rect had = sampled_;
  const kob_rect all = {std::min(had.left, wanted.left), std::min(had.top, wanted.top),
                        std::max(had.right, wanted.right), std::max(had.bottom, wanted.bottom)};
  if (all == had) return view_;

  // The bands above and below span the full width and the side bands fill the rows between them,
  // so no pixel is sampled twice.
  sample({all.left, all.top, all.right, had.top});
  sample({all.left, had.top, had.left, had.bottom});
  sample({had.right, had.top, all.right, had.bottom});
  sample({all.left, had.bottom, all.right, all.bottom});
  sampled_ = all;
  return view_;
}

void scaled_frame::sample(const kob_rect& area) {
  const int64_t step_x = resample_step(source_.width, width());
  const int64_t step_y = resample_step(source_.height, height());
  const plane<uint8_t> dst = {.data = bytes_.data(), .stride = view_.stride};
  const plane<const uint8_t> src = {.data = source_.pixels, .stride = source_.stride};
  if (!is_nv12()) {
    // Columns are halved because a unit of 4 bytes holds two pixels, which keeps both lumas
    // together with their U and V.
    fetch_and_sample<4>(dst, src, {area.left / 2, area.top, area.right / 2, area.bottom}, step_x,
                        step_y);
    return;
  }
  fetch_and_sample<1>(dst, src, area, step_x, step_y);
  fetch_and_sample<2>({.data = dst.row(height()), .stride = dst.stride},
                      {.data = source_.chroma, .stride = src.stride},
                      {area.left / 2, area.top / 2, area.right / 2, area.bottom / 2}, step_x,
                      step_y);
}

}  // namespace kob::object_tracking
