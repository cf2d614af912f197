#include "module/engines/panorama/global_motion.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <utility>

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
// Once it reaches `limit`, a part of it that does.
int panorama_sad_at_shift(plane<const uint8_t> prev, plane<const uint8_t> cur, kob_point shift,
                          int limit = INT32_MAX) {
  const interval rows = central_part(prev.height);
  const interval columns = central_part(prev.width);
  const interval inside = {std::clamp(-shift.x, columns.begin, columns.end),
                           std::clamp(cur.width - shift.x, columns.begin, columns.end)};
  const interval within = {std::clamp(-shift.y, rows.begin, rows.end),
                           std::clamp(cur.height - shift.y, rows.begin, rows.end)};
  // Above and below `cur`, its first and last rows repeat: a view with a stride of 0.
  int sum = 0;
  const auto add_band = [&](interval prev_rows, int first_cur_row, int cur_stride) {
    if (prev_rows.begin == prev_rows.end || sum >= limit) return;
    const int width = inside.end - inside.begin;
    const int height = prev_rows.end - prev_rows.begin;
    sum += sum_of_absolute_differences(
        {prev.row(prev_rows.begin) + inside.begin, width, height, prev.stride},
        {cur.row(first_cur_row) + inside.begin + shift.x, width, height, cur_stride}, limit - sum);
  };
  add_band({rows.begin, within.begin}, 0, 0);
  add_band(within, within.begin + shift.y, cur.stride);
  add_band({within.end, rows.end}, cur.height - 1, 0);
  if (sum >= limit || (inside.begin == columns.begin && inside.end == columns.end)) return sum;
  for (int y = rows.begin; y < rows.end; ++y) {
    const uint8_t* a = prev.row(y);
    const uint8_t* b = cur.row(std::clamp(y + shift.y, 0, cur.height - 1));
    for (int x = columns.begin; x < inside.begin; ++x) sum += std::abs(a[x] - b[0]);
    for (int x = inside.end; x < columns.end; ++x) sum += std::abs(a[x] - b[cur.width - 1]);
  }
  return sum;
}

// The sums along one axis, each worked out once.
template <typename Sum>
class shift_costs {
 public:
  shift_costs(int at_rest, Sum sad_at) : sad_at_(std::move(sad_at)) {
    costs_.fill(unknown);
    costs_[index(0)] = at_rest;
  }

  int operator()(int shift) { return below(shift, INT32_MAX); }

  // The sum where it lies below `limit`, else at least `limit`.
  int below(int shift, int limit) {
    int& cost = costs_[index(shift)];
    if (cost != unknown) return cost;
    const int sum = sad_at_(shift, limit);
    if (sum < limit) cost = sum;
    return sum;
  }

 private:
  static constexpr int unknown = -1;
  static int index(int shift) { return shift + max_shift; }

  std::array<int, 2 * max_shift + 1> costs_;
  Sum sad_at_;
};

int descend(auto& sad_at) {
  const int backward = sad_at(-1);
  const int forward = sad_at(1);
  int best = std::min(backward, forward);
  if (best >= sad_at(0)) return 0;

  const int sign = backward < forward ? -1 : 1;
  int shift = sign;
  for (; std::abs(shift) < max_shift; shift += 2 * sign) {
    const int next = sad_at(shift + 2 * sign);
    if (next >= best) break;
    best = next;
  }
  return shift;
}

// The walk lands within a pixel of the least sum; its even neighbours tell which whole shift holds
// it.
int nearest_whole(int walked, auto& sad_at) {
  int best = walked;
  for (const int neighbour : {walked - 1, walked + 1}) {
    if (std::abs(neighbour) <= max_shift && sad_at(neighbour) < sad_at(best)) best = neighbour;
  }
  return best;
}

// Over fine texture the sums have a narrow valley at the motion, a pixel or two wide, over a floor
// too rough for the walk to cross. The least sum of the whole reach overrules the walk where it
// lies clearly below the walk's own: on a plain wall, whose sums differ by noise alone, the walk
// stands.
int least_over_reach(int walked, auto& costs) {
  constexpr int clear_share = 32;  // the least lies below the walk's sum by more than 1/32 of it
  const int walked_sum = costs(walked);
  int least = walked;
  // Clearly below the walk's sum, and then below the least so far. A sum that reaches it is cut
  // short. Of equal sums the one nearest to rest is taken.
  int limit = walked_sum - walked_sum / clear_share;
  for (int shift = 0; shift <= max_shift; ++shift) {
    for (const int each : {shift, -shift}) {
      const int sum = costs.below(each, limit);
      if (sum < limit) least = each, limit = sum;
    }
  }
  return least;
}

// Sums of absolute differences grow about linearly away from the motion, so two lines of one
// slope, through the least sum and its neighbours, meet where it lies: this far from the least.
float between_whole(int before, int least, int after) {
  const int rise = std::max(before, after) - least;
  // Previews that agree exactly at a whole shift moved by just that.
  if (rise <= 0 || least == 0) return 0;
  return static_cast<float>(std::clamp(0.5 * (before - after) / rise, -0.5, 0.5));
}

}  // namespace

fine_motion panorama_estimate_global_motion(plane<const uint8_t> prev, plane<const uint8_t> cur) {
  const auto sad_at = [&](kob_point shift, int limit = INT32_MAX) {
    return panorama_sad_at_shift(prev, cur, shift, limit);
  };
  const int at_rest = sad_at({0, 0});
  shift_costs along_x(at_rest, [&](int x, int limit) { return sad_at({x, 0}, limit); });
  shift_costs along_y(at_rest, [&](int y, int limit) { return sad_at({0, y}, limit); });
  const int x = least_over_reach(nearest_whole(descend(along_x), along_x), along_x);
  const int y = least_over_reach(nearest_whole(descend(along_y), along_y), along_y);

  // Each axis is placed between whole pixels where the other one matches too. At the end of the
  // reach it stays whole.
  const auto sum_at = [&](int dx, int dy) {
    if (y == 0 && dy == 0) return along_x(x + dx);
    if (x == 0 && dx == 0) return along_y(y + dy);
    return sad_at({x + dx, y + dy});
  };
  const int least = sum_at(0, 0);
  const auto fraction = [&](int whole, kob_point step) {
    if (std::abs(whole) == max_shift) return 0.0f;
    return between_whole(sum_at(-step.x, -step.y), least, sum_at(step.x, step.y));
  };
  return {static_cast<float>(x) + fraction(x, {1, 0}), static_cast<float>(y) + fraction(y, {0, 1})};
}

}  // namespace kob::panorama
