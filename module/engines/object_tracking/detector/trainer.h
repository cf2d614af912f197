#pragma once

#include "module/engines/object_tracking/detector/feature_image.h"
#include "module/engines/object_tracking/detector/random_source.h"
#include "module/engines/object_tracking/svm/svm.h"

namespace kob::object_tracking {

struct linear_classifier {
  svm_weights_t ax_precomputed;
  double bias;

  // Positive for the target.
  double score(const svm_vector_t& feature) const {
    return dot_product(feature, ax_precomputed) - bias;
  }
};

// Learns the detector's classifier a few samples at a time. A job holds the samples of one frame;
// each job trains a new SVM on them and on the support vectors of the last one.
class trainer {
 public:
  // Pairs of samples in a job of full size.
  static constexpr int NSAMPELS = 100;

  bool has_room() const { return num_jobs_ < std::ssize(jobs_); }
  int num_support_vectors() const { return static_cast<int>(sv_labels_.size()); }

  // Null while there is none. It changes only when a job is finished.
  const linear_classifier* classifier() const { return is_trained_ ? &classifier_ : nullptr; }

  // Queues n negative and n positive samples around the target. There has to be room.
  kob_err queue_samples(const feature_image& image, const otrecti& roi, int n);

  // Works on the first job. Starting it, learning a sample and a forced finish cost a unit each.
  kob_err online_update(int budget, bool force_finish);

 private:
  static constexpr int none = -1;

  struct sample {
    otrecti roi;
    int label;                  // +1 for the target, -1 for background
    int support_vector = none;  // stands in for the window
  };

  struct sod_updatejob_t {
    feature_image image;
    growing_array<sample> samples;
    int next_index = none;
    int first_reprocessed = 0;
  };

  kob_err start_job(sod_updatejob_t& job);
  static int count_leading_alike(std::span<const sample> samples);
  void shuffle_samples(sod_updatejob_t& job);
  void learn_next(sod_updatejob_t& job);
  void finish();
  kob_err update_sv(const sod_updatejob_t& job);
  void drop_first_job();

  random_source random_;
  std::array<sod_updatejob_t, 2> jobs_;
  int num_jobs_ = 0;

  svm_t svm_;
  buffer<svm_vector_t> samples_;  // the features of the first job, as far as it has been learnt
  buffer<double> sample_alpha_;

  buffer<svm_vector_t> support_vectors_;
  growing_array<int> sv_labels_;
  linear_classifier classifier_{};
  bool is_trained_ = false;
};

}  // namespace kob::object_tracking
