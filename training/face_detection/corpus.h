// The photos that the cascades learn from.
#pragma once

#include "training/common/files.h"

namespace kob::training {

struct face_photo {
  cv::Mat1b gray;
  cv::Matx23f box;  // from the upright face box, -0.5 to 0.5 on both axes, to `gray`
  cv::Rect real;    // around it lies padding
};

// Faces from several sets, each drawn from as often as its weight says.
class face_pool {
 public:
  void add(std::vector<face_photo> faces, double weight);
  const face_photo& draw(cv::RNG& rng) const;

 private:
  std::vector<std::vector<face_photo>> sets_;
  std::vector<double> weights_so_far_;
};

struct corpus {
  face_pool frontal;
  face_pool profile;                   // all looking to the image's left
  std::vector<cv::Mat1b> backgrounds;  // without faces

  const face_pool& faces(int rop_angle) const { return rop_angle == 0 ? frontal : profile; }
  const cv::Mat1b& draw_background(cv::RNG& rng) const;
};

// The training rows of the data, a share of which is held out to choose operating points.
struct split_corpus {
  corpus training;
  corpus validation;
};

split_corpus read_corpus(const fs::path& data);

}  // namespace kob::training
