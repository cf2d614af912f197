#pragma once

#include "module/engines/object_tracking/colour_histogram.h"

namespace kob::object_tracking {

// The target's appearances so far. Model 0 is the one it was marked with.
class model_pool {
 public:
  static constexpr int capacity = 10;

  int size() const { return size_; }
  const colour_histogram& operator[](int i) const { return data_[i]; }

  // The model that windows are compared with.
  const colour_histogram& representative() const { return data_[cur_model_index_]; }

  // A full pool gives up one of the two models that are most alike.
  void add(const colour_histogram& model);

  // The first model stays representative unless another fits `current` clearly better.
  void get_representative_model(const colour_histogram& current);

 private:
  int get_removal_index() const;

  std::array<colour_histogram, capacity> data_;
  std::array<std::array<float, capacity>, capacity> likeness_{};  // between the models from 1 on
  int size_ = 0;
  int cur_model_index_ = 0;
};

}  // namespace kob::object_tracking
