#include "module/engines/image_montage/border_trace.h"

#include <optional>

namespace kob::image_montage {
namespace {

constexpr kob_point east = {1, 0};

constexpr kob_point turned_clockwise(kob_point heading) { return {-heading.y, heading.x}; }

// The first pixel with three neighbours. Those before it are dropped, so only four can remain.
std::optional<kob_point> find_start(plane<area> mask) {
  const auto is_inside = [&](int x, int y) { return area_at(mask, x, y) == area::inside ? 1 : 0; };
  for (int y = 0; y < mask.height; ++y) {
    for (int x = 0; x < mask.width; ++x) {
      if (mask.at(x, y) != area::inside) continue;
      const int neighbours = is_inside(x + 1, y) + is_inside(x - 1, y + 1) + is_inside(x, y + 1) +
                             is_inside(x + 1, y + 1);
      if (neighbours >= 3) return kob_point{x, y};
      mask.at(x, y) = area::outside;
    }
  }
  return std::nullopt;
}

// The leftmost of the three pixels ahead that is still inside.
std::optional<kob_point> step_ahead(plane<const area> mask, kob_point from, kob_point heading) {
  const kob_point right = turned_clockwise(heading);
  for (const int side : {-1, 0, 1}) {
    const kob_point to = {from.x + heading.x + side * right.x, from.y + heading.y + side * right.y};
    if (area_at(mask, to.x, to.y) == area::inside) return to;
  }
  return std::nullopt;
}

// Goes ahead, or else turns right. At a dead end the heading stays.
std::optional<kob_point> step(plane<const area> mask, kob_point from, kob_point& heading) {
  if (const auto ahead = step_ahead(mask, from, heading)) return ahead;
  const auto aside = step_ahead(mask, from, turned_clockwise(heading));
  if (aside) heading = turned_clockwise(heading);
  return aside;
}

}  // namespace

bool trace_border(plane<area> mask, growing_array<kob_point>& points) {
  const size_t max_points = 2 * (static_cast<size_t>(mask.width) + mask.height);
  const std::optional<kob_point> start = find_start(mask);
  points.clear();
  if (!start || !points.reserve(max_points) || !points.push_back(*start)) return false;

  // The start stays inside until the end, so that the way can come back to it.
  for (kob_point heading = east; !points.empty();) {
    const kob_point here = points[points.size() - 1];
    if (const std::optional<kob_point> next = step(mask, here, heading)) {
      mask.at(next->x, next->y) = area::border;
      if (*next == *start) return true;
      if (points.size() == max_points || !points.push_back(*next)) return false;
    } else {
      mask.at(here.x, here.y) = area::outside;
      points.truncate(points.size() - 1);
    }
  }
  return false;
}

}  // namespace kob::image_montage
