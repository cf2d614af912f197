// The mean-value weights in vectors, with the very results of evaluate_node().
#pragma once

#include "module/engines/image_montage/mean_value.h"

namespace kob::image_montage {

// Up to this squared diagonal of the box, the product of two rays is exact in single precision.
inline constexpr int64_t max_narrow_square = 1 << 24;

// evaluate_nodes() for such a box.
[[nodiscard]] bool evaluate_nodes_narrow(const MVCBoundaryInfo& boundary,
                                         std::span<const kob_point> nodes,
                                         plane<correction> membrane);

}  // namespace kob::image_montage
