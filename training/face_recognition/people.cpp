/*
 * Groups the photo names by identity, deals the people out to the shares, and pads photos on
 * loading.
 */
#include "training/face_recognition/people.h"

namespace kob::training {

celebrities::celebrities(const fs::path& data)
    : photos_{data / "recognition/train-00.tar", data / "recognition/train-01.tar"} {
  for (const csv_row& row : read_csv(data / "recognition/train.csv")) {
    people_[row.integer("identity")].push_back(row.text("file"));
  }
}

std::vector<person> celebrities::people_of(share wanted) const {
  std::vector<person> chosen;
  for (int n = 0; const auto& [identity, photos] : people_) {
    // The map is walked in order of identity, so the same list always gives the same split: people
    // 0, 20 and 40 go to evaluation, 1, 21 and 41 to calibration.
    const int turn = n++ % 20;
    if (wanted == (turn == 0   ? share::evaluation
                   : turn == 1 ? share::calibration
                               : share::training)) {
      chosen.push_back(photos);
    }
  }
  return chosen;
}

cv::Mat celebrities::photo(const std::string& name) const {
  cv::Mat gray = photos_.gray(name);
  // A photo 112 pixels wide gets 40 on each side.
  const int border = (side - gray.cols) / 2;
  cv::copyMakeBorder(gray, gray, border, border, border, border, cv::BORDER_REPLICATE);
  return gray;
}

}  // namespace kob::training
