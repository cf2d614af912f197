// The sets of near-frontal faces.
#pragma once

#include "training/common/files.h"

namespace kob::training {

struct frontal_face {
  cv::Mat gray;
  cv::Point2f left_eye;  // the one on the image's left; pixel centres are whole numbers
  cv::Point2f right_eye;
  cv::Rect real;  // the part of `gray` that is not padding, as far as known
  csv_row row;
};

// Faces taken from LFW are left out of the training rows: it shares its photos with the sets that
// are kept for measuring.
enum class split { training, measuring };

// The mean of `count` consecutive points of the 68. NaN when one of them is hidden.
cv::Point2f mean_landmark(const csv_row& row, int first, int count = 1);

// Each reads from the data folder and keeps the order of the set's table, in which the photos of
// one celebrity follow each other.
std::vector<frontal_face> read_celebrity_faces(const fs::path& data);
std::vector<frontal_face> read_smile_faces(const fs::path& data, split wanted = split::training);
std::vector<frontal_face> read_blink_faces(const fs::path& data, split wanted = split::training);
std::vector<frontal_face> read_landmarked_faces(const fs::path& data,
                                                split wanted = split::training);

}  // namespace kob::training
