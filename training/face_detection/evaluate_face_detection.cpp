// Scores face detection through the public interface, with the default parameters.
#include <opencv2/imgproc.hpp>

#include "kob/face_detection.h"
#include "tests/support/checked.h"
#include "tests/support/handle.h"
#include "training/common/command_line.h"
#include "training/common/files.h"
#include "training/common/images.h"
#include "training/common/scorecard.h"

namespace kob::training {
namespace {

using face = kob_face_detection_result;

// The buffer starts at the most faces the detector can report and is then cut down to the number
// that the call returned.
std::vector<face> run(auto function, kob_face_detection* detector, const kob_image& image) {
  std::vector<face> faces(detector->max_supported_num_faces);
  faces.resize(test::checked(function(detector, &image, faces.data(), std::ssize(faces))));
  return faces;
}

// An annotated head.
struct ellipse {
  cv::Point2d centre;
  double minor_radius;
  double roll;  // degrees, clockwise

  // The right and bottom edges lie one past the last pixel, hence the - 1: a rect from 10 to 20
  // covers pixels 10 to 19, with its centre at 14.5.
  double distance_to(const face& found) const {
    const auto [left, top, right, bottom] = found.rect;
    return cv::norm(cv::Point2d(left + right - 1, top + bottom - 1) / 2 - centre);
  }

  // The centre may be off by the minor radius, and the side may be one to four times that radius.
  // A head of radius 30 thus takes faces with sides from 30 to 120, up to 30 pixels away.
  bool matches(const face& found) const {
    const double side = rect_width(found.rect);
    return distance_to(found) <= minor_radius && 4 * minor_radius >= side && minor_radius <= side;
  }

  // Smaller heads stay in the lists, so that a face found on one is not taken for a false alarm,
  // but they add nothing to the recall.
  bool counts() const { return 2 * minor_radius >= 40; }
};

struct annotated_photo {
  cv::Mat gray;
  std::vector<ellipse> heads;

  // Clockwise within its frame. Heads whose centre leaves the frame go with it.
  annotated_photo turned(double degrees) const {
    // OpenCV turns counter-clockwise for positive angles, so the sign is reversed to turn
    // clockwise.
    const cv::Matx23d turn =
        cv::getRotationMatrix2D(cv::Point2f(gray.size()) / 2, -degrees, /*scale=*/1);
    annotated_photo result;
    cv::warpAffine(gray, result.gray, turn, gray.size());
    for (const ellipse& head : heads) {
      const cv::Point2d centre(turn * cv::Vec3d(head.centre.x, head.centre.y, 1));
      if (!cv::Rect2d({}, cv::Size2d(gray.size())).contains(centre)) continue;
      // The scale is 1, so the radius holds. The roll may pass 180 here, as the comparison in
      // `tally::add` works modulo 360.
      result.heads.push_back({centre, head.minor_radius, head.roll + degrees});
    }
    return result;
  }
};

std::vector<annotated_photo> read_fddb(const fs::path& data) {
  const archive files{data / "detection/fddb_folds12.tar"};
  std::vector<annotated_photo> photos;
  std::string last_file;
  for (const csv_row& row : read_csv(data / "detection/fddb_folds12.csv")) {
    // A photo starts wherever the file name changes, so the rows of one photo must be adjacent.
    if (row.text("file") != last_file) photos.push_back({files.gray(row.text("file"))});
    last_file = row.text("file");
    const double axis = row.number("angle") * 180 / CV_PI;
    // The axis of an ellipse has no up or down, so its roll is known only modulo 180 and is put
    // between -90 and 90. Axes at 100 and at -80 degrees both give a roll of 10.
    photos.back().heads.push_back({{row.number("center_x"), row.number("center_y")},
                                   row.number("minor_radius"),
                                   std::remainder(axis - 90, 180)});
  }
  return photos;
}

struct tally {
  double photos = 0;
  double heads = 0;
  double found = 0;
  double well_rolled = 0;
  double false_alarms = 0;

  // Each face takes the nearest head that matches it and is still free.
  void add(std::vector<ellipse> free_heads, const std::vector<face>& faces) {
    constexpr double max_roll_error = 20;  // degrees
    ++photos;
    heads += static_cast<double>(std::ranges::count_if(free_heads, &ellipse::counts));
    for (const face& f : faces) {
      // Heads that do not match are infinitely far. If none matches, the result is still some
      // head, which is why the match is tested again below. Faces choose in the order they come,
      // so an earlier one can take a head that a later one lies nearer to.
      const auto head = std::ranges::min_element(free_heads, {}, [&](const ellipse& e) {
        return e.matches(f) ? e.distance_to(f) : INFINITY;
      });
      if (head == free_heads.end() || !head->matches(f)) {
        ++false_alarms;
        continue;
      }
      if (head->counts()) {
        ++found;
        // The remainder handles the wrap at 180: angles of -170 and 175 differ by -345, which
        // becomes 15 and is close enough.
        well_rolled += std::abs(std::remainder(f.rip_angle - head->roll, 360)) <= max_roll_error;
      }
      // A head is used up by its first face. A second face on it becomes a false alarm unless
      // another free head matches.
      free_heads.erase(head);
    }
  }
};

struct outcome {
  std::vector<ellipse> heads;
  std::vector<face> faces;
};

// Keeps the heads and faces of each photo instead of a score, so that `score` can apply several
// confidence limits to one run of the detector.
std::vector<outcome> search(const std::vector<annotated_photo>& photos, double turn) {
  const auto detector = KOB_HANDLE(face_detection);
  std::vector<outcome> outcomes;
  for (const annotated_photo& upright : photos) {
    const annotated_photo photo = turn == 0 ? upright : upright.turned(turn);
    outcomes.push_back(
        {photo.heads, run(kob_face_detection_run_in_image, detector.get(), as_image(photo.gray))});
  }
  return outcomes;
}

tally score(const std::vector<outcome>& outcomes, int least_confidence = 0) {
  tally sum;
  // The binding is a copy, so dropping the less confident faces leaves the outcomes whole for the
  // next call.
  for (auto [heads, faces] : outcomes) {
    std::erase_if(faces, [=](const face& f) { return f.confidence < least_confidence; });
    sum.add(heads, faces);
  }
  return sum;
}

// The share of the turned heads that are found, and said to look the way they do.
double score_profiles(const fs::path& data) {
  const archive files{data / "detection/profile.tar"};
  const auto detector = KOB_HANDLE(face_detection);
  double heads = 0;
  double right = 0;
  for (const csv_row& row : read_csv(data / "detection/profile.csv")) {
    if (row.text("split") != "test") continue;
    const cv::Mat gray = files.gray(row.text("file"));
    ++heads;
    // One face that looks the right way is enough, whatever else is found in the picture. The
    // product is positive only if both signs agree, so a face with angle 0 does not count.
    right +=
        std::ranges::any_of(run(kob_face_detection_run_in_image, detector.get(), as_image(gray)),
                            [&](const face& f) { return f.rop_angle * row.integer("facing") > 0; });
  }
  return right / heads;
}

// The share of the frames in which a followed face has its centre in the true box.
double score_video(const fs::path& data, const std::string& name) {
  const fs::path stem = data / "footage/face_video" / name;
  const std::vector<test::picture> frames = read_video(stem.string() + ".mp4");
  const std::vector<csv_row> boxes = read_csv(stem.string() + ".csv");
  // One detector gets all the frames in order, since following a face depends on the frames
  // before.
  const auto detector = KOB_HANDLE(face_detection);
  double on_target = 0;
  for (size_t i = 0; i < frames.size(); ++i) {
    // Row i of the table belongs to frame i; `at` throws if there are fewer rows than frames.
    const csv_row& box = boxes.at(i);
    const cv::Rect target(box.integer("x"), box.integer("y"), box.integer("w"), box.integer("h"));
    on_target += std::ranges::any_of(
        run(kob_face_detection_run_in_preview, detector.get(), *frames[i]), [&](const face& f) {
          const kob_point centre = rect_centre(f.rect);
          return target.contains({centre.x, centre.y});
        });
  }
  return on_target / static_cast<double>(frames.size());
}

}  // namespace
}  // namespace kob::training

int main(int argc, char** argv) {
  using namespace kob::training;
  const fs::path data = command_line("Scores face detection").parse(argc, argv);
  cv::setNumThreads(1);
  const std::vector<annotated_photo> photos = read_fddb(data);
  scorecard card;

  const std::vector<outcome> outcomes = search(photos, 0);
  const tally upright = score(outcomes);
  card.at_least("FDDB: recall", upright.found / upright.heads, 0.82);
  card.at_most("FDDB: false alarms per photo", upright.false_alarms / upright.photos, 0.10);
  // Roll is judged among the heads that were found, not among all of them, so a missed head lowers
  // only the recall.
  card.at_least("FDDB: roll within 20 degrees", upright.well_rolled / upright.found, 0.95);
  for (const int confidence : {55, 60}) {
    const tally surer = score(outcomes, confidence);
    const std::string name = "FDDB, confidence " + std::to_string(confidence) + " or more: ";
    // Notes do not go through `card`, whose exit code ends the program; they are there to be read.
    scorecard::note(name + "recall", surer.found / surer.heads);
    scorecard::note(name + "false alarms per photo", surer.false_alarms / surer.photos);
  }

  const tally turned = score(search(photos, 60));
  card.at_least("FDDB turned 60 degrees: recall", turned.found / turned.heads, 0.65);
  scorecard::note("FDDB turned 60 degrees: false alarms per photo",
                  turned.false_alarms / turned.photos);
  card.at_least("FDDB turned 60 degrees: roll within 20 degrees", turned.well_rolled / turned.found,
                0.95);

  scorecard::note("Profiles: found, and looking the right way", score_profiles(data));

  card.at_least("david: frames with a face on the target", score_video(data, "david"), 0.80);
  for (const std::string name : {"faceocc1", "girl"}) {
    scorecard::note(name + ": frames with a face on the target", score_video(data, name));
  }
  return card.exit_code();
}
