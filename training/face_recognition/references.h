// The reference faces: those that stand best between strangers and a name.
#pragma once

#include <memory>
#include <vector>

#include "module/engines/face_recognition/features/face_feature.h"

namespace kob::training {

using features = std::vector<face_recognition::face_feature>;

// `candidates` are all different people.
std::unique_ptr<face_recognition::reference_set> choose_references(const features& candidates);

// The shares of pairs that are enough for a name in a photo.
struct naming_rates {
  double same_person;
  double two_people;
};

naming_rates rate_naming(const features& faces, const std::vector<int>& owners,
                         const face_recognition::reference_set& references);

}  // namespace kob::training
