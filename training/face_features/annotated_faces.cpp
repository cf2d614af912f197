/*
 * Brings several data sets into one list type. The loaders of faces go through annotated(), which
 * keeps the rows of the wanted share, copies the eyes and leaves other labels to a callback.
 * Backgrounds skip that path and get fixed eyes.
 */
#include "training/face_features/annotated_faces.h"

#include <algorithm>

#include "training/common/face_sets.h"

namespace kob::training {
namespace {

// `label(row, face)` adds what the set knows besides the eyes.
face_list annotated(const std::vector<frontal_face>& set, share wanted, auto label) {
  face_list faces;
  for (size_t i = 0; i < set.size(); ++i) {
    // Goes by position in the set: rows 7, 15, 23 and so on are for validation, so a set read in
    // another order would be divided differently.
    const share its = i % 8 == 7 ? share::validation : share::fitting;
    if (wanted != share::evaluation && wanted != its) continue;
    const frontal_face& face = set[i];
    faces.push_back({face.gray, face.row.text("source"), {face.left_eye, face.right_eye}});
    label(face.row, faces.back());
  }
  return faces;
}

split split_of(share wanted) {
  return wanted == share::evaluation ? split::measuring : split::training;
}

}  // namespace

face_list load_landmark_faces(const fs::path& data, share wanted) {
  face_list faces =
      annotated(read_landmarked_faces(data, split_of(wanted)), wanted,
                [](const csv_row& row, annotated_face& face) {
                  face.mouth_corners = {mean_landmark(row, 48), mean_landmark(row, 54)};
                });
  // A NaN in either corner makes the distance NaN. Dropping such faces only after the division
  // leaves the others in their shares.
  std::erase_if(faces, [](const auto& face) { return std::isnan(distance(*face.mouth_corners)); });
  return faces;
}

face_list load_blink_faces(const fs::path& data, share wanted) {
  return annotated(read_blink_faces(data, split_of(wanted)), wanted,
                   [](const csv_row& row, annotated_face& face) {
                     face.closed = {row.number("closed0"), row.number("closed1")};
                   });
}

face_list load_smile_faces(const fs::path& data, share wanted) {
  return annotated(
      read_smile_faces(data, split_of(wanted)), wanted,
      [](const csv_row& row, annotated_face& face) { face.smiling = row.number("smiling"); });
}

face_list load_unlabelled_faces(const fs::path& data) {
  // The fitting share leaves out every eighth face here too. `closed` and `smiling` stay 0, which
  // here means unknown rather than surely not.
  return annotated(read_celebrity_faces(data), share::fitting,
                   [](const csv_row&, annotated_face&) {});
}

face_list load_backgrounds(const fs::path& data) {
  constexpr int side = 128;
  const archive pictures{data / "detection/negatives.tar"};
  const twin eyes = {cv::Point2f(46, 50), cv::Point2f(82, 50)};
  const std::vector<csv_row> rows = read_csv(data / "detection/negatives.csv");
  face_list backgrounds;
  for (size_t i = 0; i < rows.size(); i += 4) {
    const cv::Mat photo = pictures.gray(rows[i].text("file"));
    if (photo.cols < side || photo.rows < side) continue;
    const cv::Rect centre((photo.cols - side) / 2, (photo.rows - side) / 2, side, side);
    // Cloned, as a mere crop would keep the whole photo in memory.
    backgrounds.push_back({photo(centre).clone(), "background", eyes});
  }
  // So that the black outside an image holds nothing either.
  const annotated_face black = {cv::Mat::zeros(side, side, CV_8U), "background", eyes};
  // For 100 crops this adds 50 black pictures. They share one pixel buffer, so none may be changed
  // in place.
  backgrounds.insert(backgrounds.end(), backgrounds.size() / 2, black);
  return backgrounds;
}

face_list from_sources(face_list faces, std::initializer_list<std::string_view> sources) {
  std::erase_if(faces, [&](const annotated_face& face) {
    return std::ranges::find(sources, face.source) == sources.end();
  });
  return faces;
}

}  // namespace kob::training
