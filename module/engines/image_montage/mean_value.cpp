#include "module/engines/image_montage/mean_value.h"

#include <optional>

#include "module/engines/image_montage/mean_value_kernels.h"
#include "module/engines/image_montage/tables.h"

namespace kob::image_montage {
namespace {

// From the node to a border point.
struct ray {
  int64_t x;
  int64_t y;
};

// The angle between two rays, folded into a quarter turn.
struct angle {
  angle(ray a, ray b)
      : dot(std::abs(a.x * b.x + a.y * b.y)), cross(std::abs(a.x * b.y - a.y * b.x)) {}

  // Positive while the rays are too close for both to be samples.
  int64_t shortfall() const { return dot * min_sample_slope - cross * slope_one; }

  int tan_half() const {
    return tan_half_of_slope[dot > cross ? cross * slope_one / dot
                                         : first_steep_slope + dot * slope_one / cross];
  }

  int64_t dot;
  int64_t cross;
};

// The border as one node sees it.
struct outlook {
  std::span<const kob_point> points;
  kob_point node;

  ray ray_to(int64_t i) const { return {points[i].x - node.x, points[i].y - node.y}; }

  // The first point from `i` on, in steps of ±1, that is far enough from `sample`. A step makes up
  // only so much of the shortfall, so most points need no look.
  std::optional<int64_t> find_apart(ray sample, int64_t i, int step) const {
    const int64_t max_gain =
        (min_sample_slope + slope_one) * (std::abs(sample.x) + std::abs(sample.y));
    while (i >= 0 && i < std::ssize(points)) {
      const int64_t shortfall = angle(sample, ray_to(i)).shortfall();
      if (shortfall <= 0) return i;
      i += step * divide_rounding_up(shortfall, max_gain);
    }
    return std::nullopt;
  }
};

}  // namespace

correction evaluate_node(const MVCBoundaryInfo& boundary, kob_point node) {
  const outlook border = {boundary.points, node};
  const auto closing = border.find_apart(border.ray_to(0), std::ssize(border.points) - 1, -1);
  int64_t tan_before = closing ? angle(border.ray_to(0), border.ray_to(*closing)).tan_half() : 0;

  std::array<int64_t, 3> sums{};
  int64_t total = 0;
  for (int64_t sample = 0;;) {
    const ray r = border.ray_to(sample);
    const auto next = border.find_apart(r, std::max<int64_t>(sample + 1, first_candidate), 1);
    if (!next) return weighted_mean(sums, total);  // the last sample has no weight
    const int64_t tan_after = angle(r, border.ray_to(*next)).tan_half();
    const int64_t weight =
        ((tan_before + tan_after) << weight_bits) / SqrtQ10(r.x * r.x + r.y * r.y);
    for (size_t k = 0; k < sums.size(); ++k) sums[k] += boundary.diffs[sample][k] * weight;
    total += weight;
    tan_before = tan_after;
    sample = *next;
  }
}

bool evaluate_nodes(const MVCBoundaryInfo& boundary, std::span<const kob_point> nodes,
                    plane<correction> membrane) {
  const int64_t width = membrane.width;
  const int64_t height = membrane.height;
  if (width * width + height * height <= max_narrow_square) {
    return evaluate_nodes_narrow(boundary, nodes, membrane);
  }
  for (const kob_point node : nodes) membrane.at(node.x, node.y) = evaluate_node(boundary, node);
  return true;
}

}  // namespace kob::image_montage
