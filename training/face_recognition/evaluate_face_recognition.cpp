// Scores face recognition on faces that no model has seen: the 300-W test faces for the landmarks,
// AFLW's for the pose, the LFW pairs, and the celebrities that were kept out of training.
#include <numbers>

#include "kob/face_recognition.h"
#include "module/engines/face_recognition/features/face_feature.h"
#include "module/engines/face_recognition/landmarks/landmark_detector.h"
#include "tests/support/checked.h"
#include "tests/support/handle.h"
#include "training/common/command_line.h"
#include "training/common/images.h"
#include "training/common/scorecard.h"
#include "training/face_recognition/detection.h"
#include "training/face_recognition/labelled_faces.h"
#include "training/face_recognition/people.h"

namespace kob::training {
namespace {

using namespace face_recognition;

// A running mean. A bool adds 0 or 1, so the mean of yes-or-no answers is the share of yes. With
// nothing added the mean is NaN.
class tally {
 public:
  void add(double value) {
    sum_ += value;
    ++count_;
  }
  double mean() const { return sum_ / count_; }

 private:
  double sum_ = 0;
  int count_ = 0;
};

// The interface tells neither landmarks nor pose, so these come from the engine's own detector.
void score_landmarks(const fs::path& data, scorecard& card) {
  const auto detector = std::make_unique<face_landmark_detector>();
  tally found;
  tally error;
  tally yaw_sign;
  tally yaw_ratio;
  for (const labelled_face& face : read_labelled_faces(data, "test")) {
    const bool is_300w = face.source == "lfpw" || face.source == "helen";
    // An unknown yaw is NaN, which compares false, so such a face does not count as turned.
    const bool is_turned = std::abs(face.yaw) >= 15;
    if (!is_300w && !is_turned) continue;
    const std::optional<face_region> box = detect_middle_face(face.gray);
    const int side = face.gray.cols;
    const auto shape = box ? detector->SartoFacelandmarkDetector_ProcessImage(
                                 as_plane(face.gray), region_in_image(*box, side, side, 0))
                           : std::nullopt;
    // The shape is empty when no middle face is detected and also when the landmark detector
    // returns none. Both count as misses here, and neither enters the tallies below.
    if (is_300w) found.add(shape.has_value());
    if (!shape) continue;
    if (is_300w) {
      error.add(landmark_error(face.shape, *shape));
    } else {
      // The estimate is in radians and has the opposite sign to the label: an ry of -0.5 becomes a
      // yaw of about 28.6 degrees.
      const double yaw = -fld_estimate_head_pose(*shape, side, side).ry * 180 / std::numbers::pi;
      yaw_sign.add(yaw * face.yaw > 0);
      // Only turned faces get here, so the divisor is at least 15 in size. A label of 30 and an
      // estimate of 20 add 1 to the signs and 0.67 to the ratios.
      yaw_ratio.add(yaw / face.yaw);
    }
  }
  card.note("300-W faces that the detector finds", found.mean());
  card.at_most("their mean landmark error, in eye distances", error.mean(), 0.055);
  card.at_least("heads turned by 15 degrees or more: yaw has the right sign", yaw_sign.mean(),
                0.95);
  card.at_least("their yaw over the labelled one", yaw_ratio.mean(), 0.6);
}

// One recognition handle with its own set of registered people. Each run overwrites feature_ and
// result_, so the returned reference, last_feature() and register_last_as() all speak of the
// latest photo.
class recogniser {
 public:
  // Of the face in the middle. A photo in which none is detected gets the box of a usual one.
  const kob_face_recognition_result& run(const cv::Mat& gray, const kob_rect& usual_box) {
    const face_region face = detect_middle_face(gray).value_or(face_region{usual_box, 0});
    const kob_image image = as_image(gray);
    // The face data lives in feature_, where last_feature() can read it without going through the
    // interface.
    result_.facedata.data = reinterpret_cast<uint8_t*>(&feature_);
    test::checked(kob_face_recognition_run_in_image_with_rect(handle_.get(), &image, 1, &face.rect,
                                                              &face.angle, &result_));
    return result_;
  }

  const face_feature& last_feature() const { return feature_; }

  // Needs a run first, for it registers the feature which that run left behind.
  void register_last_as(int32_t person_id) {
    result_.facedata.person_id = person_id;
    test::checked(kob_face_recognition_register_facedata(handle_.get(), &result_.facedata));
  }

 private:
  test::handle<kob_face_recognition> handle_ = KOB_HANDLE(face_recognition);
  face_feature feature_{};
  kob_face_recognition_result result_{};
};

// The interface keeps low similarities to itself, so the face data is compared directly.
void score_pairs(const fs::path& data, scorecard& card) {
  constexpr kob_rect usual_box = {77, 81, 173, 177};
  const archive photos{data / "recognition/lfw-dev.tar"};
  recogniser recogniser;
  std::map<std::string, face_feature> features;
  // Each photo is run once, at its first use. A std::map does not move its elements when others
  // are added, so the two references held for one comparison both stay valid.
  const auto feature_of = [&](const std::string& name) -> const face_feature& {
    if (!features.contains(name)) {
      recogniser.run(photos.gray(name), usual_box);
      features[name] = recogniser.last_feature();
    }
    return features[name];
  };
  std::vector<std::pair<int32_t, bool>> pairs;
  for (const csv_row& row : read_csv(data / "recognition/lfw-dev-pairs.csv")) {
    pairs.emplace_back(
        feature_similarity(feature_of(row.text("file_a")), feature_of(row.text("file_b"))),
        row.integer("same"));
  }
  // A pair is right if it lies above the threshold and shows one person, or lies at or below it
  // and shows two. With a same pair at 50 and a different pair at 30, a threshold of 30 gets both
  // right.
  const auto right_at = [&](int32_t threshold) {
    return std::ranges::count_if(
        pairs, [&](const auto& pair) { return (pair.first > threshold) == pair.second; });
  };
  ptrdiff_t most = 0;
  // The number of right pairs changes only at a similarity that occurs, so no values in between
  // need a try. The threshold is chosen on the very pairs it is scored on, which makes this a best
  // case.
  for (const auto& [similarity, same] : pairs) most = std::max(most, right_at(similarity));
  card.at_least("LFW pairs right at the best threshold", 1.0 * most / pairs.size(), 0.91);
}

// Each database holds 32 people. The strangers are the people of the next one.
void score_databases(const fs::path& data, scorecard& card) {
  constexpr kob_rect usual_box = {55, 55, 137, 137};
  constexpr size_t persons = 32;
  constexpr size_t enrolled_photos = 4;
  const celebrities set(data);
  std::vector<person> people = set.people_of(share::evaluation);
  // Everyone needs at least one photo beyond the enrolled ones, to be tested with.
  std::erase_if(people, [](const person& photos) { return photos.size() <= enrolled_photos; });

  tally right;
  tally wrong;
  tally strangers;
  // Only full groups make a database. Of 70 people, the databases start at 0 and 32, and the last
  // 6 people serve only as strangers.
  for (size_t first = 0; first + persons <= people.size(); first += persons) {
    // A new handle for each group forgets the previous people, whose ids are used again.
    recogniser recogniser;
    const auto name_of = [&](const std::string& photo) {
      return recogniser.run(set.photo(photo), usual_box).facedata.person_id;
    };
    // Enrols in rounds, first one photo of everybody and then the next: i = 33 is photo 1 of
    // person 1, both counted from 0. The name found is dropped, as name_of is called for the
    // feature that register_last_as then takes.
    for (size_t i = 0; i < persons * enrolled_photos; ++i) {
      name_of(people[first + i % persons][i / persons]);
      recogniser.register_last_as(i % persons);
    }
    for (size_t id = 0; id < persons; ++id) {
      for (const std::string& photo : std::span(people[first + id]).subspan(enrolled_photos)) {
        const int32_t name = name_of(photo);
        // The cmp functions compare by value across signedness, so a negative name equals no id.
        // It is neither right nor wrong, and the two shares need not add up to 1.
        right.add(std::cmp_equal(name, id));
        wrong.add(name >= 0 && std::cmp_not_equal(name, id));
      }
      // The index wraps around, so the last group meets people from the start of the list. With 64
      // people or more, no stranger is enrolled in the same database.
      for (const std::string& photo : people[(first + persons + id) % people.size()]) {
        strangers.add(name_of(photo) >= 0);
      }
    }
  }
  card.at_most("32 people with 4 photos each: strangers given a name", strangers.mean(), 0.05);
  card.at_least("new photos of them named rightly", right.mean(), 0.55);
  card.note("and wrongly", wrong.mean());
}

}  // namespace
}  // namespace kob::training

int main(int argc, char** argv) {
  using namespace kob::training;
  const fs::path data = command_line("Scores face recognition").parse(argc, argv);
  cv::setNumThreads(0);
  scorecard card;
  score_landmarks(data, card);
  score_pairs(data, card);
  score_databases(data, card);
  return card.exit_code();
}
