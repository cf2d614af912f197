// The training rows of the sets of near-frontal faces. Faces taken from LFW are left out: it shares
// its photos with the sets that are kept for measuring.
#pragma once

#include "training/common/files.h"

namespace kob::training {

struct frontal_face {
  cv::Mat gray;
  cv::Point2f left_eye;  // the one on the image's left; pixel centres are whole numbers
  cv::Point2f right_eye;
  cv::Rect real;  // the part of `gray` that is not padding, as far as known
};

// Each reads from the data folder and keeps the order of the set's table, in which the photos of
// one celebrity follow each other.
std::vector<frontal_face> read_celebrity_faces(const fs::path& data);
std::vector<frontal_face> read_smile_faces(const fs::path& data);
std::vector<frontal_face> read_blink_faces(const fs::path& data);
std::vector<frontal_face> read_landmarked_faces(const fs::path& data);

}  // namespace kob::training
