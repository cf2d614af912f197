// The membrane at a node: the mean of the border's differences, weighted by mean-value coordinates.
//
// Seen from the node, the border is thinned to samples about 5° apart. A sample weighs
// (tan(α / 2) + tan(β / 2)) / distance, where α and β are the angles to the samples beside it.
#pragma once

#include "module/engines/image_montage/boundary_cut.h"
#include "module/engines/image_montage/membrane.h"

namespace kob::image_montage {

inline constexpr int min_sample_slope = 179;  // tan 5° in Q11
inline constexpr int weight_bits = 15;
inline constexpr int first_candidate = 2;  // point 0 is always a sample, point 1 never

// Sets the membrane at nodes that lie inside. False when memory ran out.
[[nodiscard]] bool evaluate_nodes(const MVCBoundaryInfo& boundary, std::span<const kob_point> nodes,
                                  plane<correction> membrane);

// The same for one node, in arithmetic wide enough for any image.
correction evaluate_node(const MVCBoundaryInfo& boundary, kob_point node);

template <typename Sum>
correction weighted_mean(const std::array<Sum, 3>& sums, Sum weight) {
  const Sum divisor = weight >> membrane_bits;
  if (divisor == 0) return {};
  const auto mean = [&](int channel) { return static_cast<int32_t>(sums[channel] / divisor); };
  return {mean(0), mean(1), mean(2), 0};
}

}  // namespace kob::image_montage
