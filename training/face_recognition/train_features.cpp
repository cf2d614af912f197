// Trains the projection from descriptors to face data: a regularised discriminant analysis, a
// sparse basis that can express it, the same analysis again within that basis, and a Joint Bayesian
// score that is fitted and scaled on other people.
#include "module/engines/face_recognition/features/projection.h"
#include "training/common/command_line.h"
#include "training/face_recognition/descriptions.h"
#include "training/face_recognition/discriminant.h"
#include "training/face_recognition/quantisation.h"
#include "training/face_recognition/references.h"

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
  int variants = 4;
  double ridge = 0.15;
  int coordinates = 250;
  double everyday_weight = 0.1;
};

person_statistics statistics_of(const celebrities& set, const settings& s) {
  if (fs::exists(s.checkpoint)) return load_statistics(s.checkpoint);
  person_statistics statistics = gather_statistics(set, s.variants, s.seed);
  if (!s.checkpoint.empty()) save(statistics, s.checkpoint);
  return statistics;
}

// Children and old people are rare among celebrities, so the analysis would take two of them for
// one unusual person. Some of the scatter of everyday faces makes it distrust those directions.
fitted_model fit_projection(person_statistics statistics, const described_faces& everyday,
                            const settings& s) {
  matrix& within = statistics.within;
  const matrix samples = centring_rule(statistics.mean).centred(everyday.descriptors);
  within.noalias() +=
      static_cast<float>(s.everyday_weight / samples.cols()) * samples * samples.transpose();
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

void calibrate(fitted_model& model, const described_faces& others) {
  const matrix faces = (model.basis * model.mixing).transpose() *
                       centring_rule(model.mean).centred(others.descriptors);
  const score_weights weights = fit_joint_bayesian(faces, others.owners);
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
features features_of(const described_faces& faces, const projection& project) {
  features result;
  for (const descriptor& values : faces.descriptors) {
    const face_feature& feature = result.emplace_back(project(values));
    const auto [least, most] = std::ranges::minmax(feature.values);
    if (std::max<int>(-least, most) >= 1 << 14 || feature.norm > 0 ||
        feature.norm < INT16_MIN * 7 / 8) {
      throw std::runtime_error("the fixed-point path has too little headroom");
    }
  }
  return result;
}

// One photo each of half the celebrities, and the everyday faces.
features reference_candidates(const celebrities& set, const described_faces& everyday,
                              const projection& project, unsigned seed) {
  std::vector<person> people = set.people_of(share::training);
  people.resize(people.size() / 2);
  for (person& photos : people) photos.resize(1);
  features candidates = features_of(describe(set, people, 1, seed), project);
  std::ranges::copy(features_of(everyday, project), std::back_inserter(candidates));
  return candidates;
}

void train(const fs::path& data, const settings& s) {
  const celebrities set(data);
  const described_faces others = describe(set, set.people_of(share::calibration), 1, s.seed);
  std::array<std::vector<labelled_face>, 2> labelled;  // to train on, and a quarter to watch
  for (int n = 0; const labelled_face& face : read_labelled_faces(data, "train")) {
    labelled[n++ % 4 == 0].push_back(face);
  }
  const described_faces everyday = describe_passers_by(labelled[0], s.seed);
  const described_faces watched = describe_passers_by(labelled[1], s.seed);

  fitted_model fitted = fit_projection(statistics_of(set, s), everyday, s);
  calibrate(fitted, others);
  const auto model = quantise(fitted);
  const projection project(*model);
  const auto references = choose_references(reference_candidates(set, everyday, project, s.seed));
  write_models(*model, *references, s.out);

  const naming_rates famous = rate_naming(features_of(others, project), others.owners, *references);
  std::printf(
      "pairs enough for a name: %.3f of one celebrity, %.6f of two, %.6f of everyday faces\n",
      famous.same_person, famous.two_people,
      rate_naming(features_of(watched, project), watched.owners, *references).two_people);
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
          .option("--everyday-weight", s.everyday_weight, "Of everyday faces in the covariance")
          .parse(argc, argv);
  cv::setNumThreads(0);
  kob::training::train(data, s);
}
