// The stages of the GPU skin smoother against their CPU forms, for its tests and its evaluation.
#pragma once

#include <cmath>

#include "kob/skin_smoothing.h"
#include "module/engines/skin_smoothing/gpu/skin_smoothing_gpk.h"
#include "module/engines/skin_smoothing/maps/box_filter.h"
#include "module/engines/skin_smoothing/maps/skin_lookup.h"
#include "module/engines/skin_smoothing/resamplers.h"
#include "module/engines/skin_smoothing/sigmas.h"
#include "tests/support/checked.h"
#include "tests/support/measures.h"
#include "tests/support/picture.h"

namespace kob::test {

using namespace kob::skin_smoothing;

// The top left of an nv12 or rgba32 picture, of any size.
inline picture corner_of(const picture& whole, int width, int height, int padding) {
  picture corner = picture::noise(width, height, whole->format, padding);
  const auto copy = [](plane<uint8_t> from, plane<uint8_t> to) {
    copy_plane(from.cropped(to.bounds()), to);
  };
  copy(first_plane(*whole), first_plane(*corner));
  if (whole->format == kob_image_format_nv12) copy(chroma_plane(*whole), chroma_plane(*corner));
  return corner;
}

// The top of a taller nv12 picture, `height` rows of it, with the chroma of an odd last row past
// the height / 2 rows of the layout, in a buffer with room for all of that row (`full`) or the
// layout's size. The padding is noise.
inline picture odd_frame(const picture& taller, int height, bool full) {
  const int stride = taller->stride;
  picture frame =
      picture::noise(taller->width, height, kob_image_format_nv12, stride - taller->width);
  const int chroma_rows = (height + 1) / 2;
  const int last_row = height + chroma_rows - 1;
  if (full) frame.resize_buffer((last_row + 1) * stride);
  const int32_t held = frame->size - last_row * stride;
  copy_plane(luma_plane(*taller).cropped(luma_plane(*frame).bounds()), luma_plane(*frame));
  const plane<uint8_t> chroma = {frame->data + height * stride, taller->width, chroma_rows, stride};
  copy_plane(chroma_plane(*taller).cropped({0, 0, chroma.width, chroma_rows - 1}), chroma);
  std::copy_n(chroma_plane(*taller).row(chroma_rows - 1), std::min(held, chroma.width),
              chroma.row(chroma_rows - 1));
  return frame;
}

// That row of an odd frame, as much of it as the buffer holds. Of an odd width it includes the half
// pair at the end.
inline plane<const uint8_t> last_chroma_row(const picture& frame) {
  const int stride = frame->stride;
  const int start = (frame->height + frame->height / 2) * stride;
  return {frame->data + start, std::min(frame->width, frame->size - start), 1, stride};
}

// The padding of these results is the input's.
inline picture smoothed_by(skin_smoothing_t& engine, const picture& input) {
  picture result = input;
  checked(engine.is_valid() ? engine.run(*input, 0, nullptr, *result) : kob_err_not_supported);
  return result;
}

inline picture smoothed_by(kob_skin_smoothing& smoother, const picture& input) {
  picture result = input;
  checked(kob_skin_smoothing_run(&smoother, input.get(), 0, nullptr, result.get()));
  return result;
}

// Each figure is the largest difference, in levels, that one stage makes by running on the GPU.
class stage_comparison {
 public:
  int smoothing(const picture& input) { return between(gpu_smoothing_, cpu_smoothing_, input); }
  int blend(const picture& input) { return between(gpu_blend_, cpu_blend_, input); }

  // Against the bilinear enlargement of a frame's quarter map.
  int upscaled_map(const picture& frame) {
    const picture shown = smoothed_by(map_view_, frame);
    const picture quarter = quarter_map_of(frame);
    const plane<uint8_t> small = luma_plane(*quarter);
    double largest = 0;
    for (int y = 0; y < frame->height; ++y) {
      for (int x = 0; x < frame->width; ++x) {
        const double wanted = bilinear(small, (x + 0.5) / frame->width, (y + 0.5) / frame->height);
        largest = std::max(largest, std::abs(*shown.pixel(x, y) - wanted));
      }
    }
    return static_cast<int>(std::ceil(largest));
  }

 private:
  static int between(skin_smoothing_t& one, skin_smoothing_t& other, const picture& input) {
    return largest_difference(smoothed_by(one, input), smoothed_by(other, input));
  }

  static picture quarter_map_of(const picture& frame) {
    const picture half(frame->width / 2, frame->height / 2, kob_image_format_gray);
    picture quarter(frame->width / 4, frame->height / 4, kob_image_format_gray);
    const auto radius = static_cast<int>(std::sqrt(sigma_s_of(frame->width, frame->height) / 2));
    look_up_skin_corners(nv12_view_of(*frame), luma_plane(*half));
    downsize_map_by_2(luma_plane(*half), luma_plane(*quarter));
    average_filter_map(luma_plane(*quarter), radius, luma_plane(*quarter));
    return quarter;
  }

  // `u` and `v` run from 0 to 1 between the outer edges.
  static double bilinear(plane<const uint8_t> map, double u, double v) {
    if (map.empty()) return 0;
    const double x = std::clamp(u * map.width - 0.5, 0.0, map.width - 1.0);
    const double y = std::clamp(v * map.height - 0.5, 0.0, map.height - 1.0);
    const auto along = [&](double row) {
      const auto at = [&](double column) { return map.at(int(column), int(row)); };
      return std::lerp(at(std::floor(x)), at(std::ceil(x)), x - std::floor(x));
    };
    return std::lerp(along(std::floor(y)), along(std::ceil(y)), y - std::floor(y));
  }

  skin_smoothing_gpk_t gpu_smoothing_{{.blend_mode = blend_mode_t::none}};
  skin_smoothing_gpk_t cpu_smoothing_{
      {.smoothing_method = smoothing_method_t::cpu, .blend_mode = blend_mode_t::none}};
  skin_smoothing_gpk_t gpu_blend_;
  skin_smoothing_gpk_t cpu_blend_{{.blend_method = blend_method_t::cpu}};
  skin_smoothing_gpk_t map_view_{
      {.smoothing_method = smoothing_method_t::none, .blend_mode = blend_mode_t::show_map}};
};

}  // namespace kob::test
