/*
 * Resets, indexes and compares colour histograms by visiting just the bins in use.
 */
#include "module/engines/object_tracking/colour_histogram.h"

#include <cmath>

namespace kob::object_tracking {

void colour_histogram::clear() {
  // Runs before the count is reset, and reaches only bins that close() has listed.
  for (const uint16_t bin : occupied()) bins_[bin] = 0;
  has_chroma_.fill(false);
  num_occupied_ = 0;
}

void colour_histogram::list_occupied() {
  size_t count = 0;
  for (int first = 0; first < size; first += levels) {
    if (!has_chroma_[first / levels]) continue;
    for (int bin = first; bin < first + levels; ++bin) {
      // Written regardless, but kept only if count advances, which avoids a branch.
      occupied_[count] = bin;
      count += bins_[bin] != 0 ? 1 : 0;
    }
  }
  num_occupied_ = count;
}

float get_bhattacharyya_coeff(const colour_histogram& p, const colour_histogram& q) {
  float sum = 0;
  // Bins empty in q would add 0.
  for (const uint16_t bin : q.occupied()) sum += std::sqrt(p[bin] * q[bin]);
  return sum;
}

}  // namespace kob::object_tracking
