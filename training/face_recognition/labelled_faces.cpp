/*
 * Reduces tables of 68 points to the 27 landmarks, for labelled pictures and the mean 3D face
 * alike. midway does this for one coordinate at a time, which its caller looks up by point number.
 * The other functions work on finished shapes only.
 */
#include "training/face_recognition/labelled_faces.h"

namespace kob::training {

using namespace face_recognition;

namespace {

// Each landmark lies midway between two of the 68 points, which are mostly the same one.
constexpr std::array<std::pair<int, int>, landmark_count> parents = {{
    {21, 21}, {19, 19}, {17, 17}, {22, 22}, {24, 24}, {26, 26},            // brows
    {39, 39}, {37, 38}, {36, 36}, {40, 41},                                // left eye
    {42, 42}, {43, 44}, {45, 45}, {46, 47},                                // right eye
    {27, 27}, {28, 28}, {29, 29}, {30, 30}, {31, 31}, {33, 33}, {35, 35},  // nose
    {48, 48}, {62, 66}, {54, 54}, {57, 57},                                // mouth
    {18, 18}, {25, 25},                                                    // brows again
}};

// A flip turns a left landmark into a right one, so 0 and 3, the first of each brow, trade places.
// The table is its own inverse: mirroring twice restores the order.
constexpr std::array<int, landmark_count> mirror_of = {3,  4,  5,  0,  1,  2,  10, 11, 12,
                                                       13, 6,  7,  8,  9,  14, 15, 16, 17,
                                                       20, 19, 18, 23, 22, 21, 24, 26, 25};

float midway(int landmark, auto coordinate) {
  return (coordinate(parents[landmark].first) + coordinate(parents[landmark].second)) / 2;
}

face_shape shape_of(const csv_row& row) {
  face_shape shape;
  for (int i = 0; i < landmark_count; ++i) {
    shape[i] = {midway(i, [&](int n) { return row.number('x' + std::to_string(n)); }),
                midway(i, [&](int n) { return row.number('y' + std::to_string(n)); })};
  }
  return shape;
}

}  // namespace

std::vector<labelled_face> read_labelled_faces(const fs::path& data, const std::string& split) {
  const archive pictures{data / "detection/landmarks68.tar"};
  std::vector<labelled_face> faces;
  for (const csv_row& row : read_csv(data / "detection/landmarks68.csv")) {
    const face_shape shape = shape_of(row);
    // One missing coordinate makes the centroid NaN, so a single test covers all landmarks. It
    // comes before the picture is read, which skipped rows therefore never need.
    if (row.text("split") != split || std::isnan(fld_shape_centroid(shape).x)) continue;
    faces.push_back(
        {pictures.gray(row.text("file")), shape, row.text("source"), row.number("yaw")});
  }
  return faces;
}

face_model_3d read_face_model_3d(const fs::path& data) {
  const std::vector<csv_row> points = read_csv(data / "detection/mean_face_3d.csv");
  face_model_3d model{};
  for (int i = 0; i < landmark_count; ++i) {
    const auto along = [&](const char* axis) {
      // Row n is taken as point n, so the file must keep the order of the points. Too few rows
      // throw.
      return midway(i, [&](int n) { return points.at(n).number(axis); });
    };
    // The 3D model numbers its points differently, hence the lookup.
    model[model_point_of[i]] = {along("x"), along("y"), along("z")};
  }
  return model;
}

eye_pair eyes_of(const face_shape& shape) {
  return {eye_centre(shape, eye::left), eye_centre(shape, eye::right)};
}

labelled_face mirrored(const labelled_face& face) {
  labelled_face result = {.source = face.source, .yaw = -face.yaw};
  cv::flip(face.gray, result.gray, 1);
  for (int i = 0; i < landmark_count; ++i) {
    // In a picture 100 pixels wide, x = 0 becomes 99 and 99 becomes 0, just as cv::flip moves the
    // columns.
    result.shape[mirror_of[i]] = {face.gray.cols - 1 - face.shape[i].x, face.shape[i].y};
  }
  return result;
}

double landmark_error(const face_shape& truth, const face_shape& found) {
  double sum = 0;
  for (int i = 0; i < landmark_count; ++i) sum += length(found[i] - truth[i]);
  // Makes the error independent of the picture's size: 3 pixels on average, with eyes 60 apart,
  // give 0.05.
  return sum / landmark_count /
         length(eye_centre(truth, eye::right) - eye_centre(truth, eye::left));
}

}  // namespace kob::training
