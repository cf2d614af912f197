/*
 * Turns the tables and tar archives of several face sets into one form: a gray picture, two eye
 * positions, the area of real pixels and the table row. Each reader walks its CSV in order, drops
 * the rows that its split does not want, and fetches pictures by the name in the row's file
 * column. Two of the sets pack many faces into a sheet and share one reader, which differs only in
 * side length and in how a row is recognised as LFW.
 */
#include "training/common/face_sets.h"

namespace kob::training {
namespace {

cv::Point2f point_of(const csv_row& row, const std::string& name) {
  return {row.number(name + "_x"), row.number(name + "_y")};
}

bool belongs_to(split wanted, const csv_row& row, bool is_from_lfw = false) {
  const bool is_training_row = row.text("split") == "train";
  // An LFW face in a training row belongs to neither split, so it is dropped rather than moved to
  // measuring.
  return wanted == split::training ? is_training_row && !is_from_lfw : !is_training_row;
}

std::vector<frontal_face> read_sheets(const fs::path& stem, int side, split wanted,
                                      auto is_from_lfw) {
  const archive files{stem.string() + ".tar"};
  std::map<std::string, cv::Mat> sheets;
  std::vector<frontal_face> faces;
  for (const csv_row& row : read_csv(stem.string() + ".csv")) {
    if (!belongs_to(wanted, row, is_from_lfw(row))) continue;
    // Many rows point into the same sheet, so each is decoded once, when a wanted row first names
    // it.
    cv::Mat& sheet = sheets[row.text("file")];
    if (sheet.empty()) sheet = files.gray(row.text("file"));
    // Without the clone, each face would be a view that keeps its whole sheet in memory.
    faces.push_back({sheet({row.integer("x"), row.integer("y"), side, side}).clone(),
                     point_of(row, "eye0"),
                     point_of(row, "eye1"),
                     {0, 0, side, side},
                     row});
  }
  return faces;
}

}  // namespace

cv::Point2f mean_landmark(const csv_row& row, int first, int count) {
  cv::Point2f sum;
  for (int i = first; i < first + count; ++i) {
    const std::string point = std::to_string(i);
    // An empty cell reads as NaN, which carries through the sum to the mean.
    sum += cv::Point2f(row.number("x" + point), row.number("y" + point));
  }
  return sum / count;
}

std::vector<frontal_face> read_celebrity_faces(const fs::path& data) {
  const fs::path folder = data / "recognition";
  const archive files{folder / "train-00.tar", folder / "train-01.tar"};
  std::vector<frontal_face> faces;
  for (const csv_row& row : read_csv(folder / "train.csv")) {
    const cv::Mat gray = files.gray(row.text("file"));
    faces.push_back(
        {gray, point_of(row, "left_eye"), point_of(row, "right_eye"), {{}, gray.size()}, row});
  }
  return faces;
}

std::vector<frontal_face> read_smile_faces(const fs::path& data, split wanted) {
  return read_sheets(data / "expression/smile", 64, wanted,
                     [](const csv_row& row) { return row.text("source") == "mtfl_lfw"; });
}

// The open eyes of CEW are LFW photos, and some of the MTFL faces are.
std::vector<frontal_face> read_blink_faces(const fs::path& data, split wanted) {
  return read_sheets(data / "expression/blink", 96, wanted, [](const csv_row& row) {
    const std::string& source = row.text("source");
    // closed0 is read for cew rows alone, since integer throws on an empty cell.
    return source == "lfw" || source == "mtfl" || (source == "cew" && row.integer("closed0") == 0);
  });
}

std::vector<frontal_face> read_landmarked_faces(const fs::path& data, split wanted) {
  const archive files{data / "detection/landmarks68.tar"};
  std::vector<frontal_face> faces;
  for (const csv_row& row : read_csv(data / "detection/landmarks68.csv")) {
    // Points 36 to 41 outline one eye and 42 to 47 the other; their means serve as eye centres.
    const cv::Point2f left_eye = mean_landmark(row, 36, 6);
    const cv::Point2f right_eye = mean_landmark(row, 42, 6);
    // The sum is NaN when either eye is. The test comes before the picture is decoded, so skipped
    // rows cost little.
    if (!belongs_to(wanted, row) || std::isnan(left_eye.x + right_eye.x)) continue;
    // The table's last column and row are inclusive while a Rect ends before its second corner: 0
    // to 95 must give a width of 96.
    const cv::Rect real(cv::Point(row.integer("valid_x0"), row.integer("valid_y0")),
                        cv::Point(row.integer("valid_x1") + 1, row.integer("valid_y1") + 1));
    faces.push_back({files.gray(row.text("file")), left_eye, right_eye, real, row});
  }
  return faces;
}

}  // namespace kob::training
