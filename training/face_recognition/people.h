// The celebrities, split by person so that no one is in two shares.
#pragma once

#include "training/common/files.h"
#include "training/face_recognition/variation.h"

namespace kob::training {

enum class share { training, calibration, evaluation };

using person = std::vector<std::string>;  // the names of the photos

class celebrities {
 public:
  static constexpr int side = 192;
  static constexpr eye_pair eyes = {{78, 82}, {114, 82}};

  explicit celebrities(const fs::path& data);

  // One person in twenty is kept for calibration, and another for evaluation.
  std::vector<person> people_of(share wanted) const;

  // The face with its edges repeated up to `side` pixels.
  cv::Mat photo(const std::string& name) const;

 private:
  archive photos_;
  std::map<int, person> people_;
};

}  // namespace kob::training
