// The data sets behind the eye, mouth, blink and smile models.
#pragma once

#include <array>
#include <optional>

#include "kob/geometry.h"
#include "training/common/files.h"

namespace kob::training {

// The one on the image's left comes first.
using twin = std::array<cv::Point2f, 2>;

inline cv::Point2f middle(const twin& points) { return (points[0] + points[1]) / 2; }
inline float distance(const twin& points) { return cv::norm(points[1] - points[0]); }
inline kob_point nearest_pixel(cv::Point2f p) { return {cvRound(p.x), cvRound(p.y)}; }

struct annotated_face {
  cv::Mat pixels;  // gray
  std::string source;
  twin eyes;
  std::optional<twin> mouth_corners;
  std::array<float, 2> closed{};  // for each eye, from 0 for surely not to 1 for surely
  float smiling = 0;              // likewise
};

using face_list = std::vector<annotated_face>;

// Every eighth training row is kept for validation.
enum class share { fitting, validation, evaluation };

face_list load_landmark_faces(const fs::path& data, share wanted);
face_list load_blink_faces(const fs::path& data, share wanted);
face_list load_smile_faces(const fs::path& data, share wanted);

// The training faces of recognition, of which only the eyes' positions are known.
face_list load_unlabelled_faces(const fs::path& data);

// Parts of photos without faces, each with a made-up pair of eyes.
face_list load_backgrounds(const fs::path& data);

face_list from_sources(face_list faces, std::initializer_list<std::string_view> sources);

}  // namespace kob::training
