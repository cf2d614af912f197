/*
 * Trains the classifier in small portions, so that the work can be spread over many frames.
 * queue_samples() stores windows and a copy of their frame in a job. online_update() starts the
 * first job, mixes in the old support vectors, learns samples as the budget allows, and at the end
 * turns the SVM's coefficients into one weight vector and a bias. Features are computed when a
 * sample's turn comes, which is why each job needs its own image. The second job waits until the
 * first is dropped.
 */
#include "module/engines/object_tracking/detector/trainer.h"

#include <cmath>

#include "core/failure.h"
#include "module/engines/object_tracking/detector/sampler.h"

namespace kob::object_tracking {
namespace {

constexpr double cost = 1;  // the bound of a coefficient, for both labels
constexpr size_t cache_bytes = 1 << 20;
constexpr double gap_tolerance = 0.001;
constexpr double max_gap = 1000;  // beyond it, one reprocessing step for a sample is not enough
constexpr int samples_before_reprocessing = 10;
constexpr double alpha_range = 1000;  // from the heaviest support vector to the lightest one kept

bool svm_vector_create(buffer<svm_vector_t>& vectors, size_t count) {
  if (vectors.allocate(count)) return true;
  KOB_LOG_FAILURE(kob_err_nomem,
                  "from v = (svm_vector_t*)malloc(sizeof(svm_vector_t) + (size-1)*sizeof(double))");
  return false;
}

}  // namespace

kob_err trainer::queue_samples(const feature_image& image, const otrecti& roi, int n) {
  constexpr const char* log_function = "sod_queue_samples";
  // The slot is counted in `num_jobs_` at the very end, so a job that fails halfway leaves it free
  // for the next attempt.
  sod_updatejob_t& job = jobs_[num_jobs_];
  job.next_index = none;
  job.samples.clear();
  sampler windows(image, roi, random_);
  bool has_memory = job.samples.reserve(2 * n) && job.image.assign(image);
  for (int k = 0; k < n && has_memory; ++k) {
    has_memory = job.samples.push_back({windows.next_negative(), -1}) &&
                 job.samples.push_back({windows.next_positive(), +1});
  }
  KOB_TRY_ALLOC(has_memory, "new_job = new sod_updatejob_t()");
  // A flooded sampler has handed out negatives that may look like the target, so its job is
  // discarded. One of full size is kept regardless.
  if (!windows.is_flooded() || n == NSAMPELS) ++num_jobs_;
  return kob_success;
}

kob_err trainer::online_update(int budget, bool force_finish) {
  if (num_jobs_ == 0) return kob_success;
  sod_updatejob_t& job = jobs_[0];
  if (job.next_index == none) {
    if (const kob_err started = start_job(job); started < 0) {
      // A job that could not start would otherwise stay at the head and block the queue.
      drop_first_job();
      return started;
    }
    --budget;
  }
  if (force_finish) --budget;

  for (; budget > 0 && job.next_index < std::ssize(job.samples); --budget) learn_next(job);
  // A unit left over means that the samples ran out first. If the last sample takes the last unit,
  // the job is completed by the next call instead.
  const bool is_complete = budget > 0;
  // A forced finish on an incomplete job updates the classifier but leaves the job in place, so
  // that later calls carry on with the remaining samples.
  if (!is_complete && !force_finish) return kob_success;

  finish();
  const kob_err updated = update_sv(job);
  if (is_complete) drop_first_job();
  return updated;
}

kob_err trainer::start_job(sod_updatejob_t& job) {
  constexpr const char* log_function = "sod_online_update";
  // This waits for the start because finishing the job before replaces the support vectors. Sample
  // i moves to the back and vector i takes its slot. As the array grows by one each turn, slot i
  // exists even if the vectors outnumber the samples: 2 samples and 5 vectors make 7 entries.
  for (int i = 0; i < num_support_vectors(); ++i) {
    KOB_TRY_ALLOC(job.samples.push_back(job.samples[i]),
                  "tmp = svm_vector_create(FEATUREVECTOR_SIZE)");
    job.samples[i] = {.label = sv_labels_[i], .support_vector = i};
  }
  shuffle_samples(job);
  job.next_index = 0;
  // If the first 12 samples are negative, reprocessing begins with index 12, the first positive.
  // With a mixed start it begins with index 10.
  job.first_reprocessed = std::max(samples_before_reprocessing, count_leading_alike(job.samples));
  KOB_TRY_ALLOC(
      svm_vector_create(samples_, job.samples.size()) && sample_alpha_.allocate(job.samples.size()),
      "element = svm_vector_create(FEATUREVECTOR_SIZE)");
  return svm_.reset(samples_, cost, cost, cache_bytes);
}

// How many samples come before the other label does. Reprocessing has to wait for it: it would
// evict them all, and then each later sample as it arrives alone, so that nothing is ever learnt.
int trainer::count_leading_alike(std::span<const sample> samples) {
  // If there is no other label, this gives the number of samples, and learn_next() never
  // reprocesses.
  const auto other = std::ranges::find(samples, -samples.front().label, &sample::label);
  return static_cast<int>(other - samples.begin());
}

void trainer::shuffle_samples(sod_updatejob_t& job) {
  const auto m = static_cast<int>(job.samples.size());
  // Brings the support vectors, which start_job() put in front, and the alternating labels out of
  // order.
  for (int i = 0; i < m / 2; ++i) std::swap(job.samples[i], job.samples[random_.below(m)]);
}

void trainer::learn_next(sod_updatejob_t& job) {
  const int i = job.next_index++;
  const sample& next = job.samples[i];
  if (next.support_vector == none) {
    job.image.calc_sod_feature(next.roi, samples_[i]);
  } else {
    // Copied instead of computed, as the frame this vector came from is no longer at hand.
    samples_[i] = support_vectors_[next.support_vector];
  }
  // Row i of `samples_` has to be filled by now, since the SVM was given that array and gets just
  // the index here.
  svm_.process(i, next.label);
  if (i < job.first_reprocessed) return;
  do {
    svm_.reprocess(gap_tolerance);
  } while (svm_.get_delta() > max_gap);
}

void trainer::finish() {
  do {
    svm_.finish(gap_tolerance);
  } while (svm_.get_delta() > gap_tolerance);
  // Samples that the SVM has dropped are missing from its expansion and have to read as 0.
  sample_alpha_.fill(0);
  const std::span<const svm_t::term> expansion = svm_.expansion();
  for (int r = 0; r < std::ssize(expansion); ++r) {
    sample_alpha_[svm_.example_at(r)] = expansion[r].alpha;
  }
  classifier_.bias = svm_.get_b();
}

// Keeps the samples that carry weight, and folds them into the classifier.
kob_err trainer::update_sv(const sod_updatejob_t& job) {
  constexpr const char* log_function = "sod_update_sv";
  const std::span<const double> alphas(sample_alpha_.data(), job.next_index);
  double heaviest = 0;
  for (const double alpha : alphas) heaviest = std::max(heaviest, std::abs(alpha));
  // With a heaviest coefficient of 1, those below 0.001 in size are dropped. This limits the
  // vectors that the next job has to learn again.
  const double alpha_threshold = heaviest / alpha_range;
  const auto is_kept = [&](double alpha) { return std::abs(alpha) >= alpha_threshold; };

  // Cleared first, so that classifier() returns null if the allocation fails, and not a new bias
  // paired with old weights.
  is_trained_ = false;
  sv_labels_.clear();
  const size_t count = std::ranges::count_if(alphas, is_kept);
  KOB_TRY_ALLOC(svm_vector_create(support_vectors_, count) && sv_labels_.reserve(count),
                "element = svm_vector_create(FEATUREVECTOR_SIZE)");
  svm_weights_t& w = classifier_.ax_precomputed;
  w.fill(0);
  for (size_t k = 0; k < alphas.size(); ++k) {
    if (!is_kept(alphas[k])) continue;
    // The number of labels so far is the next free slot, so the vector has to be stored before its
    // label is added.
    support_vectors_[sv_labels_.size()] = samples_[k];
    // The coefficients are signed, and the sign gives the label back. The push needs no check
    // because room was reserved above.
    std::ignore = sv_labels_.push_back(alphas[k] >= 0 ? +1 : -1);
    // Summing up the weighted vectors here lets a window be scored with one dot product, however
    // many support vectors there are.
    for (size_t t = 0; t < w.size(); ++t) w[t] += alphas[k] * samples_[k][t];
  }
  is_trained_ = true;
  return kob_success;
}

// Its storage serves a later job.
void trainer::drop_first_job() {
  // The swap also brings a waiting job to the front, where online_update() looks for it.
  std::swap(jobs_[0], jobs_[1]);
  --num_jobs_;
}

}  // namespace kob::object_tracking
