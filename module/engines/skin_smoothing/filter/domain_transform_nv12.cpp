/*
 * Filters luma and interleaved chroma in float, along the rows first and then along the columns.
 * For each axis the guide's luma fills the weight planes, and a forward and a backward recursion
 * then run in place over float copies of the source. Both axes share the same two weight planes,
 * so one axis must be finished before the weights of the next are computed. The destination is
 * written last, when neither source nor guide is needed any more.
 */
#include <cstdlib>

#include "kob/log.h"
#include "module/engines/skin_smoothing/filter/domain_transform.h"
#include "module/engines/skin_smoothing/filter/edge_weights.h"

namespace kob::skin_smoothing {
namespace {

enum class axis { rows, columns };

// Of the step from the sample before, along one axis.
struct pass_weights {
  plane<float> luma;
  plane<float> chroma;  // one for each U, V pair
};

using luma_weight_table = std::array<float, 256>;

luma_weight_table make_luma_weight_table(const weight_parameters& parameters) {
  luma_weight_table table;
  for (int d = 0; d < std::ssize(table); ++d) table[d] = parameters.weight(d);
  return table;
}

// Each sample against the one before it, and the first against itself.
void weigh_luma(plane<const uint8_t> guide, axis along, const luma_weight_table& table,
                plane<float> weights) {
  const int dx = along == axis::rows ? 1 : 0;
  for (int y = 0; y < guide.height; ++y) {
    const uint8_t* row = guide.row(y);
    // Along the rows this is the row itself, along the columns the one above. The clamps pair the
    // first sample with itself, which gives table[0]; the recursions start at index 1 and never
    // read that weight.
    const uint8_t* before = guide.row(std::max(y - (1 - dx), 0));
    for (int x = 0; x < guide.width; ++x) {
      weights.at(x, y) = table[std::abs(row[x] - before[std::max(x - dx, 0)])];
    }
  }
}

// Whether chroma sample `i` of `count` takes the second of its two luma samples too. The last of an
// odd count never does.
bool takes_second(int i, int count, int luma_count) {
  // The second test keeps 2i + 1 inside the luma: with 2 chroma samples over 3 luma samples, i = 1
  // would reach for sample 3.
  return i < count / 2 * 2 && 2 * i + 1 < luma_count;
}

// `rate` times the mean of the luma weights under each chroma sample.
void weigh_chroma(plane<const float> luma, float rate, plane<float> chroma) {
  for (int i = 0; i < chroma.height; ++i) {
    const int rows = takes_second(i, chroma.height, luma.height) ? 2 : 1;
    for (int j = 0; j < chroma.width; ++j) {
      const int columns = takes_second(j, chroma.width, luma.width) ? 2 : 1;
      float sum = 0;
      for (int y = 2 * i; y < 2 * i + rows; ++y) {
        for (int x = 2 * j; x < 2 * j + columns; ++x) sum += luma.at(x, y);
      }
      // Dividing by the number summed gives the border cells a true mean too. At a rate of 0.5,
      // weights of 0.8, 0.8, 0.4 and 0.4 add up to 2.4 and yield 2.4 × 0.5 / 4 = 0.3.
      chroma.at(j, i) = sum * (rate / static_cast<float>(rows * columns));
    }
  }
}

// The chroma weights are averaged from the luma weights just written, so luma goes first; the
// guide's chroma plays no part.
void domain_transform_gradient_nv12(plane<const uint8_t> guide, axis along,
                                    const weight_parameters& parameters,
                                    const pass_weights& weights) {
  weigh_luma(guide, along, make_luma_weight_table(parameters), weights.luma);
  weigh_chroma(weights.luma, parameters.uvWeightRate, weights.chroma);
}

// Own 100, neighbour 200 and weight 0.25 give 75 + 50 = 125. A weight of 0 keeps the pixel as it
// is.
template <int Channels>
void step_pixel(float* own, const float* neighbour, float weight) {
  for (int c = 0; c < Channels; ++c) own[c] = (1 - weight) * own[c] + weight * neighbour[c];
}

template <int Channels>
void filter_along_rows(plane<float> samples, plane<const float> weights) {
  for (int y = 0; y < weights.height; ++y) {
    const auto pixel = [row = samples.row(y)](int x) { return row + Channels * x; };
    const float* weight = weights.row(y);
    for (int x = 1; x < weights.width; ++x) step_pixel<Channels>(pixel(x), pixel(x - 1), weight[x]);
    // The weight between x − 1 and x sits at x, so on the way back the left pixel is written with
    // the weight of the right one.
    for (int x = weights.width - 1; x > 0; --x) {
      step_pixel<Channels>(pixel(x - 1), pixel(x), weight[x]);
    }
  }
}

template <int Channels>
void filter_along_columns(plane<float> samples, plane<const float> weights) {
  const auto step_row = [&](int y, int neighbour) {
    // The weight of a step is kept with the later of its two rows, so max() finds it in both
    // directions: between rows 3 and 4 it is in row 4.
    const float* weight = weights.row(std::max(y, neighbour));
    for (int x = 0; x < weights.width; ++x) {
      step_pixel<Channels>(&samples.at(Channels * x, y), &samples.at(Channels * x, neighbour),
                           weight[x]);
    }
  };
  for (int y = 1; y < weights.height; ++y) step_row(y, y - 1);
  for (int y = weights.height - 1; y > 0; --y) step_row(y - 1, y);
}

void domain_transform_horizontal_nv12(nv12_view<float> work, const pass_weights& weights) {
  filter_along_rows<1>(work.luma, weights.luma);
  filter_along_rows<2>(work.chroma, weights.chroma);
}

void domain_transform_vertical_nv12(nv12_view<float> work, const pass_weights& weights) {
  filter_along_columns<1>(work.luma, weights.luma);
  filter_along_columns<2>(work.chroma, weights.chroma);
}

// Floats become bytes by truncation.
template <typename From, typename To>
void convert(plane<From> src, plane<To> dst) {
  for (int y = 0; y < src.height; ++y) {
    std::transform(src.row(y), src.row(y) + src.width, dst.row(y),
                   [](From value) { return static_cast<To>(value); });
  }
}

}  // namespace

int domain_transform_nv12_cpu(nv12_view<const uint8_t> src, nv12_view<const uint8_t> guide,
                              float sigma_s, float sigma_r, nv12_view<uint8_t> dst) {
  plane_buffer<float> luma;
  plane_buffer<float> chroma;
  plane_buffer<float> luma_weights;
  plane_buffer<float> chroma_weights;
  if (!luma.allocate(src.luma.width, src.luma.height) ||
      !chroma.allocate(src.chroma.width, src.chroma.height) ||
      !luma_weights.allocate(src.luma.width, src.luma.height)) {
    return -1;
  }
  // The chroma width counts U and V separately, and a pair needs one weight: 640 samples take 320.
  if (!chroma_weights.allocate(src.chroma.width / 2, src.chroma.height)) {
    kob_log_error("Failed to allocate memory in %s:%d.\n",
                  "module/engines/skin_smoothing/src/gpk_domain_transform", __LINE__);
    return -1;
  }
  const weight_parameters parameters(sigma_s, sigma_r);
  const nv12_view<float> work = {luma.view(), chroma.view()};
  const pass_weights weights = {luma_weights.view(), chroma_weights.view()};
  convert(src.luma, work.luma);
  convert(src.chroma, work.chroma);
  domain_transform_gradient_nv12(guide.luma, axis::rows, parameters, weights);
  domain_transform_horizontal_nv12(work, weights);
  // Replaces the row weights, which are used up by now. These too come from the guide as given,
  // not from the filtered rows.
  domain_transform_gradient_nv12(guide.luma, axis::columns, parameters, weights);
  domain_transform_vertical_nv12(work, weights);
  convert(work.luma, dst.luma);
  convert(work.chroma, dst.chroma);
  return 0;
}

}  // namespace kob::skin_smoothing
