/*
 * Scores two faces from their norms and the products of their values. Database and reference
 * scores share one formula, so they can be compared.
 */
#include "module/engines/face_recognition/features/face_feature.h"

#include <algorithm>

#include "module/engines/face_recognition/features/product_kernels.h"

namespace kob::face_recognition {
namespace {

int32_t similarity(const face_feature& a, const feature_values& values, int16_t norm) {
  const uint32_t norms = a.norm + norm;
  // Unsigned until the cast, so that overflow wraps; the shift then keeps the sign. Norms of 3200
  // each with a zero product sum give 200.
  return static_cast<int32_t>(256 * norms + 2 * sum_scaled_products(a.values, values.data())) >> 13;
}

}  // namespace

int32_t feature_similarity(const face_feature& a, const face_feature& b) {
  return similarity(a, b.values, b.norm);
}

int32_t reference_similarity(const face_feature& feature, const reference_set& references) {
  int32_t best = INT32_MIN;
  for (int i = 0; i < reference_count; ++i) {
    best = std::max(best, similarity(feature, references.values[i], references.norms[i]));
  }
  return best;
}

}  // namespace kob::face_recognition
