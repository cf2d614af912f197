// Descriptors of the celebrities, made by the library's own code, and their statistics.
#pragma once

#include "module/engines/face_recognition/features/descriptor.h"
#include "training/face_recognition/labelled_faces.h"
#include "training/face_recognition/linear_algebra.h"
#include "training/face_recognition/people.h"

namespace kob::training {

using face_recognition::descriptor;

struct described_faces {
  std::vector<descriptor> descriptors;
  std::vector<int> owners;  // counted from 0, in order
};

// Each photo gives `variants` descriptors: as it is, mirrored, and then varied at random.
described_faces describe(const celebrities& set, std::span<const person> people, int variants,
                         unsigned seed);

// Faces from everyday photos, of all ages and of whom nothing is known. Each counts as a person.
described_faces describe_passers_by(std::span<const labelled_face> faces, unsigned seed);

// A flat patch yields values far outside the range of all others. The model is made blind to their
// direction, so that such a patch counts as an average one.
class centring_rule {
 public:
  explicit centring_rule(const descriptor& mean);

  static descriptor mean_of(const described_faces& faces);

  // One column for each descriptor, in lengths of a sample.
  matrix centred(const std::vector<descriptor>& descriptors) const;

  // Takes the flat directions out of each column of descriptor values or weights.
  void blind(matrix& columns) const;

 private:
  descriptor mean_;
  vector flat_directions_;
};

struct person_statistics {
  descriptor mean;
  matrix within;  // the covariance between photos of one person
  matrix means;  // one column for each person, scaled so that means × meansᵀ is their covariance
};

person_statistics gather_statistics(const celebrities& set, int variants, unsigned seed);

// The checkpoint.
void save(const person_statistics& statistics, const fs::path& path);
person_statistics load_statistics(const fs::path& path);

}  // namespace kob::training
