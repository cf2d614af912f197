#include "training/face_recognition/references.h"

#include "module/engines/face_recognition/matching.h"
#include "training/face_recognition/linear_algebra.h"

namespace kob::training {

using namespace face_recognition;

// Greedily, each time the face that most raises the others' best similarity with a reference.
// Similarities count only in the range where strangers get names: a higher one is a second photo of
// one person, and a lower one protects no one.
std::unique_ptr<reference_set> choose_references(const features& candidates) {
  constexpr int32_t lowest = level::weak_frontal;
  constexpr int32_t highest = level::strong;
  const auto count = std::ssize(candidates);
  matrix protection = matrix::Zero(count, count);
  for (int a = 0; a < count; ++a) {
    for (int b = 0; b < a; ++b) {
      protection(a, b) = protection(b, a) =
          std::clamp(feature_similarity(candidates[a], candidates[b]), lowest, highest) - lowest;
    }
  }

  auto references = std::make_unique<reference_set>();
  vector reached = vector::Zero(count);
  vector gains = protection.colwise().sum();  // they only fall, so an old one is a bound
  for (int i = 0; i < reference_count;) {
    int best = 0;
    const float bound = gains.maxCoeff(&best);
    gains[best] = (protection.col(best) - reached).cwiseMax(0).sum();
    if (gains[best] < bound) continue;
    gains[best] = -1;
    reached = reached.cwiseMax(protection.col(best));
    references->values[i] = candidates[best].values;
    references->norms[i++] = candidates[best].norm;
  }
  return references;
}

naming_rates rate_naming(const features& faces, const std::vector<int>& owners,
                         const reference_set& references) {
  std::array<double, 2> pairs{};
  std::array<double, 2> named{};
  for (size_t a = 0; a < faces.size(); ++a) {
    match_record match = {.reference = reference_similarity(faces[a], references)};
    for (size_t b = 0; b < faces.size(); ++b) {
      if (a == b) continue;
      match.best = feature_similarity(faces[a], faces[b]);
      named[owners[a] != owners[b]] += is_accepted(match);
      ++pairs[owners[a] != owners[b]];
    }
  }
  return {named[0] / pairs[0], named[1] / pairs[1]};
}

}  // namespace kob::training
