/*
 * Times conversions between NV12 and RGBA against OpenCV and libyuv. The conversion template
 * prepares one source picture for both sides and gives each its own destination, made outside the
 * timed part.
 */
#include <libyuv.h>

#include <opencv2/imgproc.hpp>

#include "bench/comparison.h"
#include "image/owned_image.h"

namespace kob::bench {
namespace {

using test::picture;

// Both are even, as NV12 shares one chroma pair among 2 by 2 pixels.
constexpr int width = 1920;
constexpr int height = 1080;

void opencv_to_rgba(const picture& nv12, const picture& rgba) {
  cv::cvtColor(as_mat(nv12), as_mat(rgba), cv::COLOR_YUV2RGBA_NV12);
}

// libyuv names formats by their 32-bit words, so its ABGR is the bytes R, G, B, A.
void libyuv_to_rgba(const picture& nv12, const picture& rgba) {
  // U and V are interleaved in a single plane, whose rows are as many bytes apart as those of the
  // luma.
  libyuv::NV12ToABGR(nv12->data, nv12->stride, chroma_plane(*nv12).data, nv12->stride, rgba->data,
                     rgba->stride, width, height);
}

void libyuv_to_nv12(const picture& rgba, const picture& nv12) {
  libyuv::ABGRToNV12(rgba->data, rgba->stride, nv12->data, nv12->stride, chroma_plane(*nv12).data,
                     nv12->stride, width, height);
}

// The peers share one signature, so the compiler will not notice a Peer that converts in the other
// direction than From and To say.
template <kob_image_format From, kob_image_format To, auto Peer>
contenders conversion() {
  const picture src = picture::photo("coffee").resized(width, height).converted(From);
  const auto dst = std::make_shared<owned_image>();
  return {[=] { checked(kob_image_convert(src.get(), dst->get(), To)); },
          [src, peer_dst = picture(width, height, To)] { Peer(src, peer_dst); }};
}

constexpr kob_image_format nv12 = kob_image_format_nv12;
constexpr kob_image_format rgba = kob_image_format_rgba32;

const comparison comparisons[] = {
    {"NV12 to RGBA, 1920x1080", "OpenCV cvtColor", conversion<nv12, rgba, opencv_to_rgba>},
    {"NV12 to RGBA, 1920x1080", "libyuv", conversion<nv12, rgba, libyuv_to_rgba>},
    {"RGBA to NV12, 1920x1080", "libyuv", conversion<rgba, nv12, libyuv_to_nv12>},
};

}  // namespace
}  // namespace kob::bench
