// Scores the montage on a change of exposure, and on pairs of real photos.
#include <opencv2/imgproc.hpp>

#include "kob/image_montage.h"
#include "tests/support/as_mat.h"
#include "tests/support/handle.h"
#include "training/common/command_line.h"
#include "training/common/files.h"
#include "training/common/images.h"
#include "training/common/scorecard.h"

namespace kob::training {
namespace {

using test::picture;

constexpr int exposure_step = 30;  // levels
// Far below `exposure_step`, so an object pasted without any correction counts as not restored.
constexpr int tolerance = 4;       // levels

// What the default margin of a fifth makes of an object, in an image that has room for it.
cv::Rect search_region(const cv::Rect& object) {
  // Whole-number division: an object 46 wide gets 9 on each side, which makes 64, and one of 572
  // gets 114, which makes 800.
  const cv::Point margin((object.width - 1) / 5, (object.height - 1) / 5);
  return {object.tl() - margin, object.br() + margin};
}

cv::Mat montage(const cv::Mat& main_pixels, const cv::Mat& sub_pixels, const cv::Rect& object) {
  // `kob_rect` includes its last pixel, whereas `br()` lies one past it.
  const kob_rect inclusive = {object.x, object.y, object.br().x - 1, object.br().y - 1};
  const kob_image main_image = as_image(main_pixels);
  const kob_image sub_image = as_image(sub_pixels);
  cv::Mat pixels(main_pixels.size(), CV_8UC4);
  // The run writes through this view into `pixels`, which therefore has to be allocated at the
  // main image's size beforehand.
  kob_image result = as_image(pixels);
  const auto handle = KOB_HANDLE(image_montage);
  if (kob_image_montage_set_main_image(handle.get(), &main_image, &inclusive, 1) != kob_success ||
      kob_image_montage_set_sub_image(handle.get(), &sub_image, &inclusive, 1) != kob_success ||
      kob_image_montage_run(handle.get(), 0, 0, &result) != kob_success) {
    throw std::runtime_error("the montage failed");
  }
  return pixels;
}

double share_within(int levels, const cv::Mat& a, const cv::Mat& b) {
  cv::Mat difference;
  cv::absdiff(a, b, difference);
  cv::Mat is_within;
  // A pixel passes only if all its channels are within `levels`; with 0 it has to be identical.
  // Passing pixels become 255, hence the division of the mean.
  cv::inRange(difference, cv::Scalar::all(0), cv::Scalar::all(levels), is_within);
  return cv::mean(is_within)[0] / 255;
}

// The worst of square regions from 64 to 800 pixels, odd and even.
double share_restored(const picture& photo) {
  cv::Mat scene;
  cv::resize(as_mat(photo), scene, {840, 840});
  // Darkening leaves headroom: 255 becomes about 217, and 247 after the step. Nothing saturates,
  // so the two pictures differ by exactly the step everywhere.
  cv::GaussianBlur(scene * 0.85, scene, {}, 25);
  const cv::Mat brighter = scene + cv::Scalar::all(exposure_step);
  double worst = 1;
  // Every side up to 60 and from 565 is tried, and each fifth one between. The largest region
  // spans 16 to 816 and so fits into the 840 pixels.
  for (int side = 46; side <= 572; side += side < 60 || side > 564 ? 1 : 5) {
    const cv::Rect object(130, 130, side, side);
    const cv::Rect region = search_region(object);
    const cv::Mat result = montage(scene, brighter, object);
    worst = std::min(worst, share_within(tolerance, result(region), scene(region)));
  }
  return worst;
}

double correlation(const cv::Mat& a, const cv::Mat& b) {
  cv::Mat score;
  // Inputs of equal size give a single score. It is taken about the means and normalised, so a
  // uniform change of brightness or contrast does not lower it.
  cv::matchTemplate(a, b, score, cv::TM_CCOEFF_NORMED);
  return score.at<float>(0);
}

void score_pair(const fs::path& folder, const csv_row& pair, scorecard& card) {
  const picture base = read_photo(folder / pair.text("base"));
  const picture source = read_photo(folder / pair.text("source"));
  const cv::Rect object(pair.integer("x"), pair.integer("y"), pair.integer("w"), pair.integer("h"));
  const cv::Mat result = montage(as_mat(base), as_mat(source), object);

  const std::string& name = pair.text("name");
  card.at_least(name + ": correlation of the object with its source",
                correlation(result(object), as_mat(source)(object)), 0.85);
  // The margin can reach beyond the photo when the object is near an edge.
  const cv::Rect region = search_region(object) & cv::Rect({}, result.size());
  // Overwriting the region with the base leaves only changes outside it to be counted. This
  // destroys the pasted object, so its correlation has to be taken before.
  as_mat(base)(region).copyTo(result(region));
  card.at_least(name + ": share untouched outside the region",
                share_within(0, result, as_mat(base)), 1);
  card.at_least(name + ": share restored, blurred and 30 levels apart", share_restored(base), 0.99);
}

}  // namespace
}  // namespace kob::training

int main(int argc, char** argv) {
  using namespace kob::training;
  const fs::path folder =
      command_line("Scores image montage").parse(argc, argv) / "footage/montage";
  cv::setNumThreads(0);
  scorecard card;
  // Photo names are relative to the folder of the list. A failed montage throws and nothing here
  // catches it, so the remaining pairs go unscored.
  for (const csv_row& pair : read_csv(folder / "pairs.csv")) score_pair(folder, pair, card);
  return card.exit_code();
}
