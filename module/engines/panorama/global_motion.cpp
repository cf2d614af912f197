#include "module/engines/panorama/global_motion.h"

#include <cstdlib>

#include "module/engines/panorama/global_motion_kernels.h"

namespace kob::panorama {
namespace {

constexpr int max_shift = 21;

struct interval {
  int begin;
  int end;
};

// The middle nine tenths or so of an axis.
interval central_part(int extent) {
  const int reach = (extent * 230) >> 9;
  return {extent / 2 - reach, std::min(extent / 2 + reach + 1, extent)};
}

// The sum of absolute differences over the central window, with `cur` continued beyond its edges.
int panorama_sad_at_shift(plane<const uint8_t> prev, plane<const uint8_t> cur, kob_point shift) {
  const interval rows = central_part(prev.height);
  const interval columns = central_part(prev.width);
  const interval inside = {std::clamp(-shift.x, columns.begin, columns.end),
                           std::clamp(cur.width - shift.x, columns.begin, columns.end)};
  const interval within = {std::clamp(-shift.y, rows.begin, rows.end),
                           std::clamp(cur.height - shift.y, rows.begin, rows.end)};
  // Above and below `cur`, its first and last rows repeat: a view with a stride of 0.
  const auto band = [&](interval prev_rows, int first_cur_row, int cur_stride) {
    if (prev_rows.begin == prev_rows.end) return 0;
    const int width = inside.end - inside.begin;
    const int height = prev_rows.end - prev_rows.begin;
    return sum_of_absolute_differences(
        {prev.row(prev_rows.begin) + inside.begin, width, height, prev.stride},
        {cur.row(first_cur_row) + inside.begin + shift.x, width, height, cur_stride});
  };
  int sum = band({rows.begin, within.begin}, 0, 0) +
            band(within, within.begin + shift.y, cur.stride) +
            band({within.end, rows.end}, cur.height - 1, 0);
  if (inside.begin == columns.begin && inside.end == columns.end) return sum;
  for (int y = rows.begin; y < rows.end; ++y) {
    const uint8_t* a = prev.row(y);
    const uint8_t* b = cur.row(std::clamp(y + shift.y, 0, cur.height - 1));
    for (int x = columns.begin; x < inside.begin; ++x) sum += std::abs(a[x] - b[0]);
    for (int x = inside.end; x < columns.end; ++x) sum += std::abs(a[x] - b[cur.width - 1]);
  }
  return sum;
}

int descend(int sad_at_rest, const auto& sad_at) {
  const int backward = sad_at(-1);
  const int forward = sad_at(1);
  int best = std::min(backward, forward);
  if (best >= sad_at_rest) return 0;

  const int sign = backward < forward ? -1 : 1;
  int shift = sign;
  for (; std::abs(shift) < max_shift; shift += 2 * sign) {
    const int next = sad_at(shift + 2 * sign);
    if (next >= best) break;
    best = next;
  }
  return shift;
}

}  // namespace

kob_point panorama_estimate_global_motion(plane<const uint8_t> prev, plane<const uint8_t> cur) {
  const auto sad_along_x = [&](int x) { return panorama_sad_at_shift(prev, cur, {x, 0}); };
  const auto sad_along_y = [&](int y) { return panorama_sad_at_shift(prev, cur, {0, y}); };
  const int at_rest = sad_along_x(0);
  return {descend(at_rest, sad_along_x), descend(at_rest, sad_along_y)};
}

}  // namespace kob::panorama
