#include <opencv2/imgproc.hpp>
#include <opencv2/photo.hpp>

#include "bench/comparison.h"
#include "kob/image_montage.h"
#include "tests/support/handle.h"

namespace kob::bench {
namespace {

using test::picture;

constexpr int width = 1920;
constexpr int height = 1080;

// In the middle of the image. With the default margin its search region is `side` pixels square.
kob_rect object_for_region(int side) {
  int span = side;
  while (span + 2 * (span / 5) >= side) --span;
  const int left = (width - span) / 2;
  const int top = (height - span) / 2;
  return {left, top, left + span, top + span};
}

cv::Mat without_alpha(const picture& rgba) {
  cv::Mat rgb;
  cv::cvtColor(as_mat(rgba), rgb, cv::COLOR_RGBA2RGB);
  return rgb;
}

// Both sides have their inputs ready, and write the whole image into a buffer that they keep.
template <int Side>
contenders montage() {
  const picture main_image = picture::photo("coffee").resized(width, height);
  const picture sub_image = picture::photo("astronaut").resized(width, height);
  const kob_rect object = object_for_region(Side);
  const std::shared_ptr<kob_image_montage> handle = KOB_HANDLE(image_montage);
  checked(kob_image_montage_set_main_image(handle.get(), main_image.get(), &object, 1));
  checked(kob_image_montage_set_sub_image(handle.get(), sub_image.get(), &object, 1));

  const cv::Point centre(width / 2, height / 2);
  const cv::Rect region(centre.x - Side / 2, centre.y - Side / 2, Side, Side);
  return {[handle, result = main_image]() mutable {
            checked(kob_image_montage_run(handle.get(), 0, 0, result.get()));
          },
          [centre, scene = without_alpha(main_image), patch = without_alpha(sub_image)(region),
           result = cv::Mat()]() mutable {
            const cv::Mat mask(Side, Side, CV_8UC1, 255);  // anew, since the call writes into it
            cv::seamlessClone(patch, scene, mask, centre, result, cv::NORMAL_CLONE);
          }};
}

// The peer's time swings widely with the size of the region: 513 is among its best, 512 is not.
const comparison comparisons[] = {
    {"Montage, 256x256 region in 1920x1080", "OpenCV seamlessClone", montage<256>},
    {"Montage, 512x512 region in 1920x1080", "OpenCV seamlessClone", montage<512>},
    {"Montage, 513x513 region in 1920x1080", "OpenCV seamlessClone", montage<513>},
};

}  // namespace
}  // namespace kob::bench
