#include "module/engines/panorama/global_motion.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>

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

// The sums at the shifts of the reach, each worked out once.
class shift_sums {
 public:
  shift_sums(plane<const uint8_t> prev, plane<const uint8_t> cur, float enlargement)
      : prev_(prev), cur_(cur), clear_share_(clear_share_of(enlargement)) {
    sums_.fill(unknown);
  }

  // Of two sums, one is clearly the smaller where it lies below the other by more than a share of
  // it that noise does not reach.
  int64_t clear_limit(int64_t sum) const { return sum - sum / clear_share_; }
  bool clearly_below(int64_t sum, int64_t other) const { return sum < clear_limit(other); }

  int operator()(kob_point shift) { return below(shift, INT32_MAX); }

  // The sum where it lies below `limit`, else at least `limit`.
  int below(kob_point shift, int limit) {
    int& sum = sums_[(shift.y + max_shift) * side + shift.x + max_shift];
    if (sum != unknown) return sum;
    const int found = panorama_sad_at_shift(prev_, cur_, shift, limit);
    if (found < limit) sum = found;
    return found;
  }

 private:
  static constexpr int unknown = -1;
  static constexpr int side = 2 * max_shift + 1;

  // On a plain wall the sums of the reach differ by about 1 %, from noise alone, and faint ribs
  // under heavy noise, 2 px of 128 ± 4 with noise of 10 levels, leave a valley about 3 % deep.
  // Previews enlarged from smaller frames repeat their noise over several pixels, and their sums
  // differ more.
  static int clear_share_of(float enlargement) {
    constexpr int plain_share = 64;
    return std::max(1, static_cast<int>(plain_share / std::max(enlargement, 1.0f)));
  }

  plane<const uint8_t> prev_;
  plane<const uint8_t> cur_;
  int clear_share_;
  std::array<int, side * side> sums_;
};

constexpr kob_point along_x = {1, 0};
constexpr kob_point along_y = {0, 1};

constexpr kob_point moved(kob_point from, kob_point step, int count) {
  return {from.x + count * step.x, from.y + count * step.y};
}

// The shifts `base` + k × `step` for k over the reach. `base` lies on the other axis.
class line_of_shifts {
 public:
  line_of_shifts(shift_sums& sums, kob_point base, kob_point step)
      : sums_(sums), base_(base), step_(step) {}

  int operator()(int k) { return sums_(at(k)); }
  int below(int k, int limit) { return sums_.below(at(k), limit); }
  kob_point at(int k) const { return moved(base_, step_, k); }
  const shift_sums& sums() const { return sums_; }

 private:
  shift_sums& sums_;
  kob_point base_;
  kob_point step_;
};

int descend(line_of_shifts& line) {
  const int backward = line(-1);
  const int forward = line(1);
  int best = std::min(backward, forward);
  if (best >= line(0)) return 0;

  const int sign = backward < forward ? -1 : 1;
  int shift = sign;
  for (; std::abs(shift) < max_shift; shift += 2 * sign) {
    const int next = line(shift + 2 * sign);
    if (next >= best) break;
    best = next;
  }
  return shift;
}

// The walk lands within a pixel of the least sum; its even neighbours tell which whole shift holds
// it.
int nearest_whole(int walked, line_of_shifts& line) {
  int best = walked;
  for (const int neighbour : {walked - 1, walked + 1}) {
    if (std::abs(neighbour) <= max_shift && line(neighbour) < line(best)) best = neighbour;
  }
  return best;
}

// Over fine texture the sums have a narrow valley at the motion, a pixel or two wide, over a floor
// too rough for the walk to cross. The least sum of the whole reach overrules the walk where it
// lies clearly below the walk's own: on a plain wall, whose sums differ by noise alone, the walk
// stands.
int least_over_reach(int walked, line_of_shifts& line) {
  int least = walked;
  // Clearly below the walk's sum, and then below the least so far. A sum that reaches it is cut
  // short. Of equal sums the one nearest to rest is taken.
  int limit = static_cast<int>(line.sums().clear_limit(line(walked)));
  for (int shift = 0; shift <= max_shift; ++shift) {
    for (const int each : {shift, -shift}) {
      const int sum = line.below(each, limit);
      if (sum < limit) least = each, limit = sum;
    }
  }
  return least;
}

// Whether the sums of a line tell the place `k` on it: its sum lies clearly below that of the
// line's base, or the sums on one side of it rise clearly above it for two places. Where nothing
// tells the shifts apart, as across ribs that nothing crosses, neither holds. A preview reduced by
// a ratio that is not whole, as 480 pixels to 320, smooths every other line and leaves the next
// sharp, so that over a wall with little on it every other sum lies higher: one neighbour alone
// rises above a place that matches no better than those two away.
bool tells_place(line_of_shifts& line, int k) {
  const shift_sums& sums = line.sums();
  if (k != 0 && sums.clearly_below(line(k), line(0))) return true;
  return std::ranges::any_of(std::array{-1, 1}, [&](int side) {
    const int beside = k + side;
    const int beyond = beside + side;
    return std::abs(beside) <= max_shift && sums.clearly_below(line(k), line(beside)) &&
           (std::abs(beyond) > max_shift || sums.clearly_below(line(k), line(beyond)));
  });
}

// Where the sums of a line are least: downhill from its base, then anywhere for a clearly better
// match.
int least_along(line_of_shifts& line) {
  return least_over_reach(nearest_whole(descend(line), line), line);
}

// The place of the least sum along a line, or its base where the sums tell no place.
int read_line(line_of_shifts line) {
  const int least = least_along(line);
  return tells_place(line, least) ? least : 0;
}

// The same across the motion that the first axis found, which a hand moves by less than the reach.
// Over ribs that lean a little, as a camera's roll leaves upright ones, the sums there fall toward
// an end of the reach, where the ribs meet again at another whole shift of the first axis.
int read_across(line_of_shifts line) {
  const int least = read_line(line);
  return std::abs(least) == max_shift ? 0 : least;
}

// The place along the first axis. Over fine grain the valley shows only where the previews also lie
// within half a pixel across, so where the line through rest tells no place, the lines a pixel to
// either side may, the lower of them, if `beside`.
kob_point first_place(shift_sums& sums, kob_point step, bool beside) {
  const kob_point across = {step.y, step.x};
  kob_point best{};
  int64_t best_sum = INT64_MAX;
  for (const int side : {0, -1, 1}) {
    line_of_shifts line(sums, moved({}, across, side), step);
    const int least = least_along(line);
    if (tells_place(line, least) && line(least) < best_sum) {
      best = line.at(least), best_sum = line(least);
    }
    if (side == 0 && (best_sum != INT64_MAX || !beside)) break;
  }
  return best;
}

// A search along one axis, then along the other from the place found on the first. Where the
// motion lies along the first axis, the second is searched over previews that are in place.
kob_point search_way(shift_sums& sums, kob_point first_step, kob_point second_step,
                     bool beside = true) {
  const kob_point first = first_place(sums, first_step, beside);
  const kob_point base = {first.x * first_step.x, first.y * first_step.y};
  return moved(base, second_step, read_across({sums, base, second_step}));
}

bool are_neighbours(kob_point a, kob_point b) {
  return std::abs(a.x - b.x) <= 1 && std::abs(a.y - b.y) <= 1;
}

// Sums of absolute differences grow about linearly away from the motion, so two lines of one
// slope, through the least sum and its neighbours, meet where it lies: this far from the least.
float between_whole(int before, int least, int after) {
  const int rise = std::max(before, after) - least;
  // Previews that agree exactly at a whole shift moved by just that.
  if (rise <= 0 || least == 0) return 0;
  return static_cast<float>(std::clamp(0.5 * (before - after) / rise, -0.5, 0.5));
}

// How low the sums reach near a whole shift, where the two lines meet along either axis. Over a
// valley that runs aslant, the sums at whole shifts lie higher or lower as they miss its floor.
int64_t floor_near(shift_sums& sums, kob_point whole) {
  int64_t lowest = sums(whole);
  for (const kob_point step : {along_x, along_y}) {
    const int along = step.x != 0 ? whole.x : whole.y;
    if (std::abs(along) == max_shift) continue;
    line_of_shifts line(sums, moved(whole, step, -along), step);
    const int before = line(along - 1);
    const int least = line(along);
    const int after = line(along + 1);
    if (std::min(before, after) < least) continue;
    const double missed = std::abs(between_whole(before, least, after));
    lowest =
        std::min<int64_t>(lowest, least - std::llround(missed * (std::max(before, after) - least)));
  }
  return lowest;
}

// Of the two ways, the one that matches better. Where the place halfway between them matches about
// as well as either, the valley of the sums runs from one to the other, as along stripes that run
// aslant; there, and where both reach the floor of one valley at places apart, the previews do not
// tell the motion.
std::optional<kob_point> better_way(shift_sums& sums, kob_point a, kob_point b) {
  if (are_neighbours(a, b)) return sums(b) < sums(a) ? b : a;
  const kob_point halfway = {(a.x + b.x) / 2, (a.y + b.y) / 2};
  if (!sums.clearly_below(std::min(sums(a), sums(b)), sums(halfway))) return std::nullopt;
  const int64_t floor_a = floor_near(sums, a);
  const int64_t floor_b = floor_near(sums, b);
  if (sums.clearly_below(floor_a, floor_b)) return a;
  if (sums.clearly_below(floor_b, floor_a)) return b;
  return std::nullopt;
}

// While the direction is unknown, both ways round. The way that starts along y looks beside its
// line through rest only where the other found the motion within a pixel of that line: elsewhere
// the motion lies away from it, and over the flat floor of sums there the lines beside it cost the
// most.
std::optional<kob_point> either_way(shift_sums& sums) {
  const kob_point along_x_first = search_way(sums, along_x, along_y);
  const bool near_y_axis = std::abs(along_x_first.x) <= 1;
  return better_way(sums, along_x_first, search_way(sums, along_y, along_x, near_y_axis));
}

// Motion on both axes only where it matches clearly better than on either one alone, each placed
// between whole pixels. Over ribs that lean a little, as a camera's roll leaves upright ones, the
// sums at one whole shift of the first axis fall along the other, toward where the ribs meet
// again: that motion is no match.
kob_point fewest_axes(shift_sums& sums, kob_point both) {
  if (both.x == 0 || both.y == 0) return both;
  const kob_point on_x = {both.x, 0};
  const kob_point on_y = {0, both.y};
  const int64_t floor_x = floor_near(sums, on_x);
  const int64_t floor_y = floor_near(sums, on_y);
  const int64_t one = std::min(floor_x, floor_y);
  if (sums.clearly_below(floor_near(sums, both), one)) return both;
  return floor_y < floor_x ? on_y : on_x;
}

// The line along `step` through a whole motion, and the motion's place on it.
struct place_on_line {
  line_of_shifts line;
  int along;
};

place_on_line through(shift_sums& sums, kob_point whole, kob_point step) {
  const int along = step.x != 0 ? whole.x : whole.y;
  return {line_of_shifts(sums, moved(whole, step, -along), step), along};
}

// Whether the sums told the motion along `step`: a search found it there, or they hold it clearly
// at rest.
bool tells_along(shift_sums& sums, kob_point whole, kob_point step) {
  auto [line, along] = through(sums, whole, step);
  return along != 0 || tells_place(line, along);
}

// Each axis whose sums tell the motion is placed between whole pixels there; at the end of the
// reach it stays whole. An axis that tells nothing reads as it is.
float fraction(shift_sums& sums, kob_point whole, kob_point step) {
  auto [line, along] = through(sums, whole, step);
  if (std::abs(along) == max_shift || !tells_place(line, along)) return 0;
  return between_whole(line(along - 1), line(along), line(along + 1));
}

bool tells_sweep(shift_sums& sums, kob_point whole, sweep_axis axis) {
  switch (axis) {
    case sweep_axis::x: return tells_along(sums, whole, along_x);
    case sweep_axis::y: return tells_along(sums, whole, along_y);
    case sweep_axis::unknown: break;
  }
  return tells_along(sums, whole, along_x) || tells_along(sums, whole, along_y);
}

}  // namespace

std::optional<fine_motion> panorama_estimate_global_motion(plane<const uint8_t> prev,
                                                           plane<const uint8_t> cur,
                                                           sweep_axis axis, float enlargement) {
  shift_sums sums(prev, cur, enlargement);
  // A sweep moves the camera along its axis, and across it by no more than a hand strays.
  const std::optional<kob_point> whole = axis == sweep_axis::x ? search_way(sums, along_x, along_y)
                                         : axis == sweep_axis::y
                                             ? search_way(sums, along_y, along_x)
                                             : either_way(sums);
  if (!whole) return std::nullopt;
  const kob_point motion = fewest_axes(sums, *whole);
  return fine_motion{static_cast<float>(motion.x) + fraction(sums, motion, along_x),
                     static_cast<float>(motion.y) + fraction(sums, motion, along_y),
                     tells_sweep(sums, motion, axis)};
}

}  // namespace kob::panorama
