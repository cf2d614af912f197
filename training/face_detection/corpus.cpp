#include "training/face_detection/corpus.h"

#include "training/common/face_sets.h"

namespace kob::training {
namespace {

// A frontal box has the eyes at (0.28, 0.33) and (0.72, 0.33) of its side.
constexpr float eye_distance = 0.44f;
constexpr float eye_height = 0.33f;

// The profile crops have their own box. Ours lies further forward and higher, with the near eye at
// (0.48, 0.32), so that a half-turned head gets much the same box from both kinds of cascade.
constexpr int profile_margin = 22;  // pixels
constexpr int profile_side = 52;
constexpr float profile_forward = 0.087f;  // of the side
constexpr float profile_upward = 0.06f;

// Whole runs are held out, so that few people have photos on both sides.
bool is_held_out(size_t row) { return row / 50 % 8 == 3; }

std::vector<face_photo> boxed(const std::vector<frontal_face>& faces) {
  std::vector<face_photo> photos;
  for (const frontal_face& face : faces) {
    const cv::Point2f across = (face.right_eye - face.left_eye) / eye_distance;
    const cv::Point2f down(-across.y, across.x);
    const cv::Point2f centre = (face.left_eye + face.right_eye) / 2 + down * (0.5f - eye_height);
    photos.push_back(
        {face.gray, {across.x, down.x, centre.x, across.y, down.y, centre.y}, face.real});
  }
  return photos;
}

std::vector<face_photo> read_profiles(const fs::path& data) {
  const archive files{data / "detection/profile.tar"};
  constexpr float side = profile_side;
  constexpr float middle = profile_margin + (side - 1) / 2;
  std::vector<face_photo> photos;
  for (const csv_row& row : read_csv(data / "detection/profile.csv")) {
    if (row.text("split") != "train") continue;
    const float facing = row.number("facing");
    const cv::Point2f centre(middle + facing * profile_forward * side,
                             middle - profile_upward * side);
    const int margin = row.number("disc_valid") > 0.97f ? profile_margin / 2 : profile_margin;
    const cv::Mat gray = files.gray(row.text("file"));
    photos.push_back({gray,
                      {-facing * side, 0, centre.x, 0, side, centre.y},
                      {margin, margin, gray.cols - 2 * margin, gray.rows - 2 * margin}});
  }
  return photos;
}

std::vector<cv::Mat1b> read_backgrounds(const fs::path& data) {
  constexpr int least_side = 96;  // pixels
  const archive files{data / "detection/negatives.tar"};
  std::vector<cv::Mat1b> photos;
  for (const csv_row& row : read_csv(data / "detection/negatives.csv")) {
    if (std::min(row.integer("width"), row.integer("height")) < least_side) continue;
    photos.emplace_back(files.gray(row.text("file")));
  }
  return photos;
}

template <typename T>
std::vector<T> share_of(const std::vector<T>& rows, bool held_out) {
  std::vector<T> share;
  for (size_t i = 0; i < rows.size(); ++i) {
    if (is_held_out(i) == held_out) share.push_back(rows[i]);
  }
  return share;
}

}  // namespace

void face_pool::add(std::vector<face_photo> faces, double weight) {
  weights_so_far_.push_back(weight + (sets_.empty() ? 0 : weights_so_far_.back()));
  sets_.push_back(std::move(faces));
}

const face_photo& face_pool::draw(cv::RNG& rng) const {
  const double pick = rng.uniform(0., weights_so_far_.back());
  const auto& set =
      sets_[std::ranges::lower_bound(weights_so_far_, pick) - weights_so_far_.begin()];
  return set[rng(set.size())];
}

const cv::Mat1b& corpus::draw_background(cv::RNG& rng) const {
  return backgrounds[rng(backgrounds.size())];
}

split_corpus read_corpus(const fs::path& data) {
  split_corpus split;
  const auto add = [&](face_pool corpus::*pool, const std::vector<face_photo>& set, double weight) {
    (split.training.*pool).add(share_of(set, false), weight);
    (split.validation.*pool).add(share_of(set, true), weight);
  };
  // The celebrities are many but easy, so the other sets count for more than their numbers.
  add(&corpus::frontal, boxed(read_celebrity_faces(data)), 0.25);
  add(&corpus::frontal, boxed(read_smile_faces(data)), 0.28);
  add(&corpus::frontal, boxed(read_blink_faces(data)), 0.15);
  add(&corpus::frontal, boxed(read_landmarked_faces(data)), 0.32);
  add(&corpus::profile, read_profiles(data), 1);

  const std::vector<cv::Mat1b> backgrounds = read_backgrounds(data);
  split.training.backgrounds = share_of(backgrounds, false);
  split.validation.backgrounds = share_of(backgrounds, true);
  return split;
}

}  // namespace kob::training
