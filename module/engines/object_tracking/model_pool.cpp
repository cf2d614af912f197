#include "module/engines/object_tracking/model_pool.h"

#include <algorithm>
#include <limits>
#include <numeric>

namespace kob::object_tracking {
namespace {

// What a later model needs to become representative.
constexpr float min_lead = 0.1f;
constexpr float min_similarity = 0.6f;

}  // namespace

void model_pool::add(const colour_histogram& model) {
  const int i = size_ < capacity ? size_++ : get_removal_index();
  data_[i] = model;
  if (i == 0) return;
  for (int j = 1; j < size_; ++j) {
    likeness_[i][j] = likeness_[j][i] = i == j ? 0 : get_bhattacharyya_coeff(data_[j], model);
  }
}

// Of the closest pair, the one that is less like the rest. The first model goes only when no two
// others share a colour.
int model_pool::get_removal_index() const {
  float closest = std::numeric_limits<float>::min();
  int first = 0;
  int second = 0;
  for (int i = 1; i < size_; ++i) {
    for (int j = i + 1; j < size_; ++j) {
      if (likeness_[i][j] <= closest) continue;
      closest = likeness_[i][j];
      first = i;
      second = j;
    }
  }
  const auto total = [&](int i) {
    return std::accumulate(likeness_[i].begin(), likeness_[i].end(), 0.0f);
  };
  return total(second) > total(first) ? first : second;
}

void model_pool::get_representative_model(const colour_histogram& current) {
  std::array<float, capacity> fit{};
  for (int i = 0; i < size_; ++i) fit[i] = get_bhattacharyya_coeff(data_[i], current);
  const auto best = static_cast<int>(std::ranges::max_element(fit) - fit.begin());
  cur_model_index_ = fit[best] > fit[0] + min_lead && fit[best] >= min_similarity ? best : 0;
}

}  // namespace kob::object_tracking
