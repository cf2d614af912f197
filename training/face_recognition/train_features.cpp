// Trains the projection from descriptors to face data: a regularised discriminant analysis, a
// sparse basis that can express it, the same analysis again within that basis, and a Joint Bayesian
// score that is fitted and scaled on other people.
#include "module/engines/face_recognition/features/projection.h"
#include "training/common/command_line.h"
#include "training/face_recognition/descriptions.h"
#include "training/face_recognition/discriminant.h"
#include "training/face_recognition/quantisation.h"

namespace kob::training {
namespace {

using namespace face_recognition;

// The share of strangers' pairs that reach level::likely; a database makes 128 pairs or more.
constexpr double likely_false_matches = 2e-4;

// Ten times as many reach a level that is lower by this, which puts level::weak at about 3 pairs
// in a thousand and level::certain at under one in a million.
constexpr float similarity_per_decade = 60;

struct settings {
  fs::path out = "models";
  fs::path checkpoint;
  unsigned seed = 1;
  int variants = 6;
  double ridge = 0.15;
  int coordinates = 250;
  double own_share = 1;
};

person_statistics statistics_of(const celebrities& set, const settings& s) {
  if (fs::exists(s.checkpoint)) return load_statistics(s.checkpoint);
  person_statistics statistics = gather_statistics(set, s.variants, s.seed);
  if (!s.checkpoint.empty()) save(statistics, s.checkpoint);
  return statistics;
}

fitted_model fit_projection(person_statistics statistics, const settings& s) {
  matrix& within = statistics.within;
  within.diagonal().array() += static_cast<float>(s.ridge) * within.diagonal().mean();
  const discriminant dense = find_discriminant(within, statistics.means, s.coordinates);
  const vector worth = dense.between.array() / (1 + dense.between.array());

  fitted_model model = {.mean = statistics.mean, .groups = group_rows()};
  model.basis = fit_sparse_basis(model.groups, dense.directions * worth.asDiagonal(), within);
  centring_rule(model.mean).blind(model.basis);
  model.mixing = find_discriminant(model.basis.transpose() * (within * model.basis),
                                   model.basis.transpose() * statistics.means, s.coordinates)
                     .directions;
  return model;
}

void calibrate(fitted_model& model, const described_faces& others, const settings& s) {
  const matrix faces = (model.basis * model.mixing).transpose() *
                       centring_rule(model.mean).centred(others.descriptors);
  score_weights weights = fit_joint_bayesian(faces, others.owners);
  weights.own *= s.own_share;
  const pair_scores scores(weights, faces, others.owners);
  for (const double rate : {0.05, 10 * likely_false_matches, likely_false_matches}) {
    std::printf("at %g false matches, %.3f true ones\n", rate, scores.matches_at(rate));
  }
  const float likely = scores.level_at(likely_false_matches);
  const float scale = similarity_per_decade / (likely - scores.level_at(10 * likely_false_matches));
  model.weights = {weights.cross * scale, weights.own * scale};
  model.offset = level::likely - likely * scale;
}

// Nothing wraps while the values stay under 2^14 and the norm terms within 16 bits.
void check_headroom(const projection& project, const described_faces& faces) {
  int largest_value = 0;
  int lowest_norm = 0;
  for (const descriptor& values : faces.descriptors) {
    const face_feature feature = project(values);
    for (const int value : feature.values) largest_value = std::max(largest_value, std::abs(value));
    lowest_norm = std::min<int>(lowest_norm, feature.norm);
  }
  std::printf("largest value %d, lowest norm term %d\n", largest_value, lowest_norm);
  if (largest_value >= 1 << 14 || lowest_norm < INT16_MIN * 7 / 8) {
    throw std::runtime_error("the fixed-point path has too little headroom");
  }
}

std::unique_ptr<reference_set> make_references(const celebrities& set, const projection& project,
                                               unsigned seed) {
  const std::vector<person> people = set.people_of(share::training);
  std::vector<person> chosen;
  for (int i = 0; i < reference_count; ++i)
    chosen.push_back({people[i * people.size() / reference_count].front()});
  const described_faces faces = describe(set, chosen, 1, seed);
  auto references = std::make_unique<reference_set>();
  for (int i = 0; i < reference_count; ++i) {
    const face_feature feature = project(faces.descriptors[i]);
    references->values[i] = feature.values;
    references->norms[i] = feature.norm;
  }
  return references;
}

void train(const fs::path& data, const settings& s) {
  const celebrities set(data);
  fitted_model fitted = fit_projection(statistics_of(set, s), s);

  const described_faces others = describe(set, set.people_of(share::calibration), 1, s.seed);
  calibrate(fitted, others, s);

  const auto model = quantise(fitted);
  const projection project(*model);
  check_headroom(project, others);
  write_models(*model, *make_references(set, project, s.seed), s.out);
}

}  // namespace
}  // namespace kob::training

int main(int argc, char** argv) {
  kob::training::settings s;
  const auto data =
      kob::training::command_line("Trains the projection of face recognition")
          .option("--out", s.out, "The folder to write to")
          .option("--checkpoint", s.checkpoint, "Keeps the statistics; read if it exists (850 MB)")
          .option("--seed", s.seed, "Of the variations")
          .option("--variants", s.variants, "Descriptors for each photo")
          .option("--ridge", s.ridge, "Added to each variance, in mean variances")
          .option("--coordinates", s.coordinates, "The rank of the score")
          .option("--own-share", s.own_share, "Of the penalty for being an unusual face")
          .parse(argc, argv);
  cv::setNumThreads(0);
  kob::training::train(data, s);
}
