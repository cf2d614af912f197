// Scores eye, mouth, blink and smile detection through the public interface, with the default
// parameters.
#include <opencv2/imgproc.hpp>

#include "kob/kob.h"
#include "tests/support/checked.h"
#include "tests/support/handle.h"
#include "training/common/command_line.h"
#include "training/common/images.h"
#include "training/common/scorecard.h"
#include "training/face_features/distortion.h"

namespace kob::training {
namespace {

using test::checked;

float error_of(kob_point found, cv::Point2f truth, const annotated_face& face) {
  return distance({cv::Point2f(found.x, found.y), truth}) / distance(face.eyes);
}

// The face turned clockwise in a frame with room around it, as a whole photo has.
annotated_face framed(const annotated_face& face, double degrees) {
  const int side = cvRound(5.5 * distance(face.eyes));
  const cv::Point centre = cv::Point(face.pixels.size()) / 2;
  const cv::Matx23d turn = cv::getRotationMatrix2D(centre, -degrees, /*scale=*/1);
  const cv::Point shift = cv::Point(side, side) / 2 - centre;
  return transformed(face, turn + cv::Matx23d(0, 0, shift.x, 0, 0, shift.y), {side, side});
}

// Left and right exchanged; with (0, 0) at the centre of the top-left pixel, x becomes
// width - 1 - x.
annotated_face mirrored(const annotated_face& face) {
  const auto last = static_cast<float>(face.pixels.cols - 1);
  return transformed(face, cv::Matx23f(-1, 0, last, 0, 1, 0), face.pixels.size());
}

// The face made smaller by averaging, as a camera would see it from farther away.
annotated_face shrunk(const annotated_face& face, float eye_distance) {
  const float scale = eye_distance / distance(face.eyes);
  annotated_face small = face;
  cv::resize(face.pixels, small.pixels, {}, scale, scale, cv::INTER_AREA);
  // The resize maps with `scale` itself, not with the ratio of the rounded sizes.
  const auto moved = [&](twin points) {
    for (cv::Point2f& p : points) p = (p + cv::Point2f(0.5, 0.5)) * scale - cv::Point2f(0.5, 0.5);
    return points;
  };
  small.eyes = moved(face.eyes);
  if (face.mouth_corners) small.mouth_corners = moved(*face.mouth_corners);
  return small;
}

struct located_face {
  kob_eye_detection_result eyes;
  kob_point mouth;
};

// Face detection, then eye and mouth detection in its box.
class chain {
 public:
  // Nothing when no box holds the point between the true eyes.
  std::optional<located_face> run(const annotated_face& face, int rotation = 0) const {
    kob_image image = as_image(face.pixels);
    image.rotation = rotation;
    std::vector<kob_face_detection_result> boxes(faces_->max_supported_num_faces);
    boxes.resize(checked(
        kob_face_detection_run_in_image(faces_.get(), &image, boxes.data(), std::ssize(boxes))));
    const kob_point between_eyes = nearest_pixel(middle(face.eyes));
    const auto box = std::ranges::find_if(
        boxes, [&](const auto& b) { return kob_point_inside_rect(&between_eyes, &b.rect); });
    if (box == boxes.end()) return std::nullopt;

    kob_eye_detection_result eyes;
    kob_mouth_detection_result mouth;
    checked(kob_eye_detection_run(eyes_.get(), &image, &box->rect, box->rip_angle, &eyes));
    checked(kob_mouth_detection_run(mouth_.get(), &image, &box->rect, box->rip_angle, &mouth));
    return located_face{eyes, mouth.mouth};
  }

 private:
  test::handle<kob_face_detection> faces_ = KOB_HANDLE(face_detection);
  test::handle<kob_eye_detection> eyes_ = KOB_HANDLE(eye_detection);
  test::handle<kob_mouth_detection> mouth_ = KOB_HANDLE(mouth_detection);
};

class mean {
 public:
  void add(double value) {
    sum_ += value;
    ++count_;
  }
  double value() const { return sum_ / count_; }

 private:
  double sum_ = 0;
  int count_ = 0;
};

// All but `boxed` count the faces that face detection found.
struct point_figures {
  mean boxed;
  mean eyes_near;
  mean eye_error;
  mean eyes_clear;
  mean mouth_near;
  // Signed, in pixels of the picture: found x minus true x.
  mean left_eye_dx;
  mean right_eye_dx;
  mean mouth_dx;
  // Likewise in y, where the mirror cannot tell the labels' bias from the detectors'.
  mean eyes_dy;
  mean mouth_dy;
};

point_figures score_points(const face_list& faces, int roll, int rotation) {
  constexpr int32_t doubtful = 440;
  const chain detectors;
  point_figures figures;
  for (const annotated_face& upright : faces) {
    const annotated_face face = framed(upright, roll + rotation);
    const std::optional<located_face> found = detectors.run(face, rotation);
    figures.boxed.add(found.has_value());
    if (!found) continue;
    const float left = error_of(found->eyes.left_eye, face.eyes[0], face);
    const float right = error_of(found->eyes.right_eye, face.eyes[1], face);
    const cv::Point2f mouth = middle(*face.mouth_corners);
    figures.eyes_near.add(std::max(left, right) <= 0.10);
    figures.eye_error.add((left + right) / 2);
    figures.eyes_clear.add(found->eyes.confidence > doubtful);
    figures.mouth_near.add(error_of(found->mouth, mouth, face) <= 0.15);
    figures.left_eye_dx.add(found->eyes.left_eye.x - face.eyes[0].x);
    figures.right_eye_dx.add(found->eyes.right_eye.x - face.eyes[1].x);
    figures.mouth_dx.add(found->mouth.x - mouth.x);
    figures.eyes_dy.add((found->eyes.left_eye.y + found->eyes.right_eye.y) / 2. -
                        middle(face.eyes).y);
    figures.mouth_dy.add(found->mouth.y - mouth.y);
  }
  return figures;
}

// The faces as they are and mirrored, which weighs the left and the right side alike. A bias of
// the labels changes sign with the mirror and one of the detectors does not, so the mean of the
// signed errors over both is the detectors' own.
class both_ways {
 public:
  both_ways(const face_list& faces, int roll, int rotation, auto change)
      : as_they_are_(score_points(changed(faces, change, false), roll, rotation)),
        mirrored_(score_points(changed(faces, change, true), roll, rotation)) {}

  double operator[](mean point_figures::*figure) const {
    return ((as_they_are_.*figure).value() + (mirrored_.*figure).value()) / 2;
  }

 private:
  // `change(face, i)` makes the face that the i-th one stands for.
  static face_list changed(const face_list& faces, auto change, bool mirror) {
    face_list result;
    for (size_t i = 0; i < faces.size(); ++i) {
      result.push_back(change(mirror ? mirrored(faces[i]) : faces[i], i));
    }
    return result;
  }

  point_figures as_they_are_;
  point_figures mirrored_;
};

void report_points(const face_list& faces, scorecard& card) {
  const auto unchanged = [](const annotated_face& face, size_t) { return face; };
  const both_ways upright(faces, 0, 0, unchanged);
  scorecard::note("faces that get a box", upright[&point_figures::boxed]);
  card.at_least("both eyes within 0.10 eye distances", upright[&point_figures::eyes_near], 0.943);
  scorecard::note("mean error of an eye", upright[&point_figures::eye_error]);
  scorecard::note("eyes with a confidence above 440", upright[&point_figures::eyes_clear]);
  card.at_least("mouth within 0.15 eye distances", upright[&point_figures::mouth_near], 0.966);
  // The detector's shortened warp and its leap after a rejection leave some of this; a model cannot
  // take it back, since what it moves one way its mirrored twin moves the other.
  const double own_bias[] = {upright[&point_figures::left_eye_dx],
                             upright[&point_figures::right_eye_dx],
                             upright[&point_figures::mouth_dx]};
  scorecard::note("own sideways bias in pixels: left eye", own_bias[0]);
  scorecard::note("own sideways bias in pixels: right eye", own_bias[1]);
  scorecard::note("own sideways bias in pixels: mouth", own_bias[2]);
  double largest = 0;
  for (const double bias : own_bias) largest = std::max(largest, std::abs(bias));
  card.at_most("largest own sideways bias, pixels", largest, 0.3);
  scorecard::note("mean error in y in pixels: eyes", upright[&point_figures::eyes_dy]);
  scorecard::note("mean error in y in pixels: mouth", upright[&point_figures::mouth_dy]);

  // Eye distances from 14 to 30 pixels, evenly in their logarithm.
  const both_ways small(faces, 0, 0, [&](const annotated_face& face, size_t i) {
    return shrunk(face, 14 * std::pow(30 / 14., (i + 0.5) / faces.size()));
  });
  scorecard::note("eye distances under 30: faces that get a box", small[&point_figures::boxed]);
  scorecard::note("eye distances under 30: both eyes within 0.10",
                  small[&point_figures::eyes_near]);
  scorecard::note("eye distances under 30: mouth within 0.15", small[&point_figures::mouth_near]);
  scorecard::note("eye distances under 30: own sideways bias in pixels, left eye",
                  small[&point_figures::left_eye_dx]);
  scorecard::note("eye distances under 30: own sideways bias in pixels, right eye",
                  small[&point_figures::right_eye_dx]);
  scorecard::note("eye distances under 30: own sideways bias in pixels, mouth",
                  small[&point_figures::mouth_dx]);

  const auto report_turned = [&](const std::string& name, int roll, int rotation) {
    const both_ways turned(faces, roll, rotation, unchanged);
    scorecard::note(name + ": both eyes within 0.10", turned[&point_figures::eyes_near]);
    scorecard::note(name + ": mouth within 0.15", turned[&point_figures::mouth_near]);
  };
  report_turned("rolled by 30 degrees", 30, 0);
  report_turned("rotation 90", 0, 90);
}

// Of the share of right answers, at the annotated eyes and at those that the chain finds.
struct expression_bars {
  double at_true_eyes;
  double at_found_eyes;
};

// `right(face, left_eye, right_eye)` is the share of the right answers about a face.
void report_expression(const std::string& name, const face_list& faces, expression_bars bars,
                       scorecard& card, auto right) {
  const chain detectors;
  mean at_true_eyes;
  mean boxed;
  mean at_found_eyes;
  for (const annotated_face& crop : faces) {
    at_true_eyes.add(right(crop, nearest_pixel(crop.eyes[0]), nearest_pixel(crop.eyes[1])));
    const annotated_face face = framed(crop, 0);
    const std::optional<located_face> found = detectors.run(face);
    boxed.add(found.has_value());
    if (found) at_found_eyes.add(right(face, found->eyes.left_eye, found->eyes.right_eye));
  }
  card.at_least(name + " right, at the annotated eyes", at_true_eyes.value(), bars.at_true_eyes);
  scorecard::note(name + ": faces that get a box", boxed.value());
  card.at_least(name + " right, at the eyes found in those boxes", at_found_eyes.value(),
                bars.at_found_eyes);
}

void report_blinks(const face_list& faces, scorecard& card) {
  const auto detection = KOB_HANDLE(blink_detection);
  report_expression(
      "blink", faces, {0.93, 0.97}, card, [&](const auto& face, kob_point l, kob_point r) {
        const kob_image image = as_image(face.pixels);
        kob_blink_detection_result result;
        checked(kob_blink_detection_run(detection.get(), &image, &l, &r, &result));
        return ((result.left_blink == face.closed[0]) + (result.right_blink == face.closed[1])) /
               2.;
      });
}

void report_smiles(const face_list& faces, scorecard& card) {
  const auto detection = KOB_HANDLE(smile_detection);
  report_expression(
      "smile", faces, {0.88, 0.932}, card, [&](const auto& face, kob_point l, kob_point r) {
        const kob_image image = as_image(face.pixels);
        kob_smile_detection_result result;
        checked(kob_smile_detection_run_in_image(detection.get(), &image, &l, &r, &result));
        return result.is_smiling == face.smiling;
      });
}

}  // namespace
}  // namespace kob::training

int main(int argc, char** argv) {
  using namespace kob::training;
  bool validation = false;
  const fs::path data =
      command_line("Scores eye, mouth, blink and smile detection")
          .option("--validation", validation, "On the rows that settings may be chosen by")
          .parse(argc, argv);
  cv::setNumThreads(1);
  const share rows = validation ? share::validation : share::evaluation;
  scorecard card;
  report_points(from_sources(load_landmark_faces(data, rows), {"lfpw", "helen"}), card);
  report_blinks(from_sources(load_blink_faces(data, rows), {"cew"}), card);
  report_smiles(from_sources(load_smile_faces(data, rows), {"genki4k"}), card);
  return card.exit_code();
}
