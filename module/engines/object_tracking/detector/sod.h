#pragma once

#include <limits>

#include "module/engines/object_tracking/detector/integral_image.h"
#include "module/engines/object_tracking/detector/trainer.h"

namespace kob::object_tracking {

// A sliding-window object detector that learns its target while the target is being tracked.
class sod {
 public:
  // The four quarters of a frame and its centre.
  static constexpr int num_regions = 5;

  struct finding {
    otrecti box;
    double confidence = std::numeric_limits<float>::min();  // only a positive score beats it
  };

  // Learns a first classifier from the target `roi`.
  kob_err initialization(const frame& img, const otrecti& roi);

  // Copies the frame that detection() and queue_samples() work on.
  kob_err set_image(const frame& img);

  // Slides a window of that size over one region; `best` takes every window that beats it.
  kob_err detection(int width, int height, int region, finding& best);

  // Takes n negative and n positive samples to learn later, unless two jobs are waiting.
  kob_err queue_samples(const otrecti& roi, int n);
  bool has_room_for_samples() const { return trainer_.has_room(); }

  // Learns about `budget` samples.
  kob_err online_update(int budget) { return trainer_.online_update(budget, false); }

  int num_support_vectors() const { return trainer_.num_support_vectors(); }

  // Whether it knows so much that a few samples at a time will do.
  bool is_mature() const;

 private:
  double classification(const otrecti& window);
  void update_variance_filter(const otrecti& roi);

  feature_image image_;
  integral_image integral_;
  trainer trainer_;
  svm_vector_t candidate_{};
  float bvar_ = std::numeric_limits<float>::max();  // windows of less variance are not classified
};

}  // namespace kob::object_tracking
