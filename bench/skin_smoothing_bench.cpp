/*
 * Times skin smoothing against OpenCV's dtFilter, both as a whole run and as the domain transform
 * alone. Inputs are cut from a tiled photo, and the peer filters only the part that filtered_part
 * extracts from the same input. Buffers are made in the factories, so the callables reuse them.
 */
#include <opencv2/imgproc.hpp>
#include <opencv2/ximgproc/edge_filter.hpp>

#include "bench/comparison.h"
#include "kob/skin_smoothing.h"
#include "module/engines/skin_smoothing/filter/domain_transform.h"
#include "tests/support/handle.h"

namespace kob::bench {
namespace {

using test::picture;

// What strength 5 comes to at 1920 pixels. The peer's time does not depend on them.
constexpr float sigma_s = 37.5f;
constexpr float sigma_r = 0.5f;

// Tiled rather than enlarged, so that it has as many edges as a sharp photo.
picture portraits(int width, int height) {
  const picture tile = picture::photo("astronaut");
  picture tiled(width, height, kob_image_format_rgba32);
  // One copy more than the whole quotient covers any remainder: a tile 500 high gives 1080 / 500 +
  // 1 = 3 copies, 1500 rows, which are then cropped to 1080.
  const cv::Mat repeated =
      cv::repeat(as_mat(tile), height / tile->height + 1, width / tile->width + 1);
  // The destination already has this size and type, so copyTo fills the picture's own pixels
  // instead of allocating new ones.
  repeated(cv::Rect(0, 0, width, height)).copyTo(as_mat(tiled));
  return tiled;
}

// The luma plane of nv12, or the three colours of rgba32.
cv::Mat filtered_part(const picture& photo) {
  if (photo->format == kob_image_format_nv12) {
    // The clone owns its pixels, so it may outlive the photo.
    return as_mat(photo).rowRange(0, photo->height).clone();
  }
  cv::Mat rgb;
  cv::cvtColor(as_mat(photo), rgb, cv::COLOR_RGBA2RGB);
  return rgb;
}

std::function<void()> peer_filter(const cv::Mat& src) {
  return [src, dst = src.clone()] {
    // The image is its own guide. Its values run to 255, so the range sigma is scaled to match:
    // 0.5 becomes 127.5. A const Mat passed as output cannot be reallocated, so dst must already
    // match src.
    cv::ximgproc::dtFilter(src, src, dst, sigma_s, 255 * sigma_r, cv::ximgproc::DTF_RF, 1);
  };
}

// Format and size are template parameters so that each instance is a function without arguments,
// as the table needs.
template <kob_image_format Format, int Width, int Height>
contenders whole_run() {
  const picture input = portraits(Width, Height).converted(Format);
  const std::shared_ptr<kob_skin_smoothing> smoother = KOB_HANDLE(skin_smoothing);
  return {[=, result = input]() mutable {
            checked(kob_skin_smoothing_run(smoother.get(), input.get(), 0, nullptr, result.get()));
          },
          peer_filter(filtered_part(input))};
}

skin_smoothing::packed_view<uint8_t> view_of(const cv::Mat& rgb) {
  // The row width counts bytes, three per pixel: 1920 pixels give 5760. The view borrows the
  // pixels, so the Mat must outlive it, and its const does not stop writes through the pointer.
  return {{rgb.data, 3 * rgb.cols, rgb.rows, static_cast<int>(rgb.step)}, 3};
}

contenders domain_transform() {
  const cv::Mat src = filtered_part(portraits(1920, 1080));
  return {[src, dst = src.clone()] {
            checked(domain_transform_rgb_cpu(view_of(src), view_of(src), sigma_s, sigma_r,
                                             view_of(dst)));
          },
          peer_filter(src)};
}

constexpr kob_image_format nv12 = kob_image_format_nv12;
constexpr kob_image_format rgba = kob_image_format_rgba32;

const comparison comparisons[] = {
    {"Skin smoothing, NV12, 1920x1080", "OpenCV dtFilter, luma", whole_run<nv12, 1920, 1080>},
    {"Skin smoothing, NV12, 4000x3000", "OpenCV dtFilter, luma", whole_run<nv12, 4000, 3000>},
    {"Skin smoothing, RGBA, 1920x1080", "OpenCV dtFilter, RGB", whole_run<rgba, 1920, 1080>},
    {"Skin smoothing, RGBA, 4000x3000", "OpenCV dtFilter, RGB", whole_run<rgba, 4000, 3000>},
    {"Skin domain transform, RGB, 1920x1080", "OpenCV dtFilter, RGB", domain_transform},
};

}  // namespace
}  // namespace kob::bench
