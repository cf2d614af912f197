#include "training/face_detection/stage_fitter.h"

namespace kob::training {
namespace {

using table = std::array<float, lbp_code_count>;

constexpr int code_bits = 8;
constexpr double shrinkage = 0.5;  // pull of each weight toward 0, relative to the smoothness
constexpr int samples_to_choose = 24000;  // that a new place is judged on
constexpr int refits_per_feature = 2;
constexpr int closing_sweeps = 10;

// The first and second derivative of the loss by a sum, or their totals over some windows.
struct slope {
  float descent = 0;
  float curvature = 0;

  void operator+=(const slope& other) {
    descent += other.descent;
    curvature += other.curvature;
  }
};

using histogram = std::array<slope, lbp_code_count>;

// One Newton step for a table, under a penalty on its weights and on the differences between those
// of neighbouring codes. Rare codes thus borrow from similar ones.
table newton_step(const table& old, const histogram& slopes, double smoothness) {
  constexpr int iterations = 12;
  table weights = old;
  for (int i = 0; i < iterations * lbp_code_count; ++i) {
    const int code = i % lbp_code_count;
    float neighbours = 0;
    for (int bit = 0; bit < code_bits; ++bit) neighbours += weights[code ^ 1 << bit];
    const auto [descent, curvature] = slopes[code];
    weights[code] = static_cast<float>((descent + curvature * old[code] + smoothness * neighbours) /
                                       (curvature + smoothness * (code_bits + shrinkage)));
  }
  return weights;
}

// The windows of one class, and how wrong the stage is about each.
class sample_class {
 public:
  // `sign` is 1 for faces and -1 for the others.
  sample_class(std::span<const window_codes> windows, float sign, double total_weight)
      : windows_(windows),
        sign_(sign),
        weight_(static_cast<float>(total_weight / static_cast<double>(windows.size()))),
        odds_(windows.size(), 1.f) {}

  // Copies the codes of a place out of the windows, as its table will be refitted many times.
  void add_feature(int place) {
    std::vector<uint8_t>& column = columns_.emplace_back(windows_.size());
    for (size_t i = 0; i < column.size(); ++i) column[i] = windows_[i][place];
  }

  void add_slopes(size_t feature, histogram& slopes) const {
    const std::vector<uint8_t>& column = columns_[feature];
    for (size_t i = 0; i < column.size(); ++i) slopes[column[i]] += slope_of(i);
  }

  void apply_change(size_t feature, const table& change) {
    table factors;
    std::ranges::transform(change, factors.begin(), [&](float c) { return std::exp(-sign_ * c); });
    const std::vector<uint8_t>& column = columns_[feature];
    for (size_t i = 0; i < column.size(); ++i) odds_[i] *= factors[column[i]];
  }

  // As add_slopes() for every place, estimated from about `count` windows. The worse a window is
  // judged, the likelier it is among them.
  void estimate_slopes(int count, std::span<histogram> places, cv::RNG& rng) const {
    double total_error = 0;
    for (size_t i = 0; i < odds_.size(); ++i) total_error += error_of(i);
    const double spacing = total_error / count;
    double until_next = rng.uniform(0., spacing);
    for (size_t i = 0; i < odds_.size(); ++i) {
      if ((until_next -= error_of(i)) > 0) continue;
      const double times = std::floor(1 - until_next / spacing);
      until_next += times * spacing;
      const auto share = static_cast<float>(times * spacing * weight_);
      const slope s = {sign_ * share, (1 - error_of(i)) * share};
      const window_codes& window = windows_[i];
      for (int place = 0; place < num_places; ++place) places[place][window[place]] += s;
    }
  }

 private:
  float error_of(size_t i) const { return odds_[i] / (1 + odds_[i]); }

  slope slope_of(size_t i) const {
    const float error = error_of(i);
    return {sign_ * weight_ * error, weight_ * error * (1 - error)};
  }

  std::span<const window_codes> windows_;
  float sign_;
  float weight_;
  std::vector<float> odds_;  // of the wrong answer
  std::vector<std::vector<uint8_t>> columns_;
};

class stage_fitter {
 public:
  stage_fitter(std::span<const window_codes> faces, std::span<const window_codes> others,
               const fit_settings& settings)
      : smoothness_(settings.smoothness),
        classes_{sample_class(faces, 1, settings.face_weight * class_weight),
                 sample_class(others, -1, class_weight)} {}

  void add_best_feature(cv::RNG& rng) {
    std::vector<histogram> places(num_places);
    for (const sample_class& c : classes_) c.estimate_slopes(samples_to_choose / 2, places, rng);
    std::vector<double> gains;
    for (const histogram& slopes : places) gains.push_back(gain_of(slopes));
    for (const feature& f : stage_.features) gains[f.place] = 0;

    const auto place = static_cast<int>(std::ranges::max_element(gains) - gains.begin());
    stage_.features.push_back({place, {}});
    for (sample_class& c : classes_) c.add_feature(place);
    refit(stage_.features.size() - 1);
  }

  void refit(size_t feature) {
    histogram slopes{};
    for (const sample_class& c : classes_) c.add_slopes(feature, slopes);
    table& weights = stage_.features[feature].weights;
    const table next = newton_step(weights, slopes, smoothness_);
    table change;
    std::ranges::transform(next, weights, change.begin(), std::minus());
    for (sample_class& c : classes_) c.apply_change(feature, change);
    weights = next;
  }

  const trained_stage& stage() const { return stage_; }

 private:
  static constexpr double class_weight = 100'000;  // so that the penalty is as for so many windows

  double gain_of(const histogram& slopes) const {
    double gain = 0;
    for (const auto& [descent, curvature] : slopes) {
      gain += descent * descent / (curvature + smoothness_ * code_bits);
    }
    return gain;
  }

  double smoothness_;
  std::array<sample_class, 2> classes_;
  trained_stage stage_;
};

}  // namespace

trained_stage fit_stage(std::span<const window_codes> faces, std::span<const window_codes> others,
                        const fit_settings& settings, cv::RNG& rng) {
  stage_fitter fitter(faces, others, settings);
  for (int count = 1; count <= settings.num_features; ++count) {
    fitter.add_best_feature(rng);
    for (int i = 0; i < refits_per_feature; ++i) fitter.refit(rng(count));
  }
  for (int i = 0; i < closing_sweeps * settings.num_features; ++i) {
    fitter.refit(i % settings.num_features);
  }

  // In the order of the window, so that the library reads its codes row by row.
  trained_stage stage = fitter.stage();
  std::ranges::sort(stage.features, {}, &feature::place);
  return stage;
}

}  // namespace kob::training
