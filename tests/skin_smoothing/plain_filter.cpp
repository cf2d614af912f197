/*
 * Computes the smoothed picture in the plainest way, for the engine's output to be compared with.
 * The skin map comes first, from table lookups averaged by box_filter. filter_and_blend then turns
 * pixel differences into weights, runs a recursive filter along the rows and columns of three
 * channels, and mixes the outcome into a copy of the input in proportion to the map. Each shift
 * and rounding matters, because the tests compare for equality.
 */
#include "tests/skin_smoothing/plain_filter.h"

#include <cmath>

#include "embedded/skin_color_lut.h"

namespace kob::test::plain {
namespace {

int table_value(int y5, int u5, int v5) {
  // Y, U, V of 160, 104, 152 are levels 20, 13, 19, at index 20480 + 416 + 19 = 20915.
  return embedded::skin_color_lut()[y5 * 1024 + u5 * 32 + v5];
}

int rgb_value(const uint8_t* p) {
  // The coefficients are scaled by 256, and >> 11 drops those 8 bits together with the low 3 of
  // the value. The added constants hold the offsets 16 and 128 and keep the chroma sums positive.
  // Gray 128 gives levels 15, 16, 16.
  return table_value((66 * p[0] + 128 * p[1] + 25 * p[2] + 4224) >> 11,
                     (112 * p[2] - 38 * p[0] - 74 * p[1] + 32896) >> 11,
                     (112 * p[0] - 94 * p[1] - 18 * p[2] + 32896) >> 11);
}

// The last pair that the record holds stands in for a missing one.
int nv12_value(const picture& frame, int x, int y) {
  // A stride of 9 for 9 pixels has room for only 4 of the 5 pairs, so the last column then takes
  // pair 3.
  const int pairs = std::min((frame->width + 1) / 2, frame->stride / 2);
  const auto offset = [&](int row) { return (frame->height + row) * frame->stride; };
  const int row = offset(y / 2) + 2 * pairs <= frame->size ? y / 2 : y / 2 - 1;
  if (row < 0 || pairs == 0) return 0;
  const uint8_t* pair = frame->data + offset(row) + 2 * std::min(x / 2, pairs - 1);
  return table_value(*frame.pixel(x, y) >> 3, pair[0] >> 3, pair[1] >> 3);
}

int doubled_value(const grid<int>& half, int x, int y) {
  if (half.values.empty()) return 0;
  // Even positions hit a sample and odd ones average two neighbours. The clamp makes the last odd
  // position repeat the last sample, where (x + 1) / 2 would lie past the row.
  x = std::min(x, 2 * half.width - 2);
  y = std::min(y, 2 * half.height - 2);
  const auto column = [&](int i) { return (half(i, y / 2) + half(i, (y + 1) / 2) + 1) >> 1; };
  return (column(x / 2) + column((x + 1) / 2) + 1) >> 1;
}

// Both ways along a line. `weight(i, from)` is that of the step of sample i towards sample `from`.
void recurse(int count, auto sample, auto weight) {
  const auto step = [&](int i, int from) {
    const int g = weight(i, from);
    // g is the neighbour's share in 128ths. The sample is replaced in place, so each step builds
    // on the one before, and the way back starts from the results of the way forth.
    sample(i) = (g * sample(from) + (128 - g) * sample(i) + 64) >> 7;
  };
  for (int i = 1; i < count; ++i) step(i, i - 1);
  for (int i = count - 2; i >= 0; --i) step(i, i + 1);
}

// R, G, B or Y, U, V. A chroma sample has the work place of the first pixel of its block.
class channel {
 public:
  channel(const picture& input, int index)
      : input_(input), index_(index), work_(input->width, input->height) {}

  void filter_rows(const kob_rect& w, const grid<int>& gradient_x) {
    for (int y = w.top; y < w.bottom; y += step()) {
      for (int x = w.left; x < w.right; x += step()) work(x, y) = *byte_of(input_, x, y) << 6;
      recurse(
          rect_width(w) / step(), [&](int i) -> int& { return work(w.left + step() * i, y); },
          [&](int i, int from) {
            // Luma and RGB take the weight of the edge between the two samples, which gradient_x
            // holds at the right-hand one. Chroma takes the weight at its own column in both
            // directions.
            return gradient_x(w.left + (is_chroma() ? 2 * i : std::max(i, from)), y);
          });
    }
  }

  void filter_columns(const kob_rect& w, const grid<int>& gradient_y, float uv_rate) {
    for (int x = w.left; x < w.right; x += step()) {
      const auto weight = [&](int i, int from) {
        if (is_chroma()) return static_cast<int>(gradient_y(x, w.top + 2 * i) * uv_rate);
        // gradient_y holds an edge at its upper row for NV12 and at its lower row for RGBA, hence
        // min and max.
        return gradient_y(x, w.top + (is_nv12() ? std::min(i, from) : std::max(i, from)));
      };
      recurse(
          rect_height(w) / step(), [&](int i) -> int& { return work(x, w.top + step() * i); },
          weight);
    }
  }

  void blend(const kob_rect& w, const grid<int>& skin, picture& result) {
    for_each_point(w, [&](int x, int y) {
      if ((x - w.left) % step() != 0 || (y - w.top) % step() != 0) return;
      // m runs from 0, which returns the input byte, to 128, which returns the filtered one. Work
      // values carry 6 fraction bits: input 100, work 7680 and m = 64 give (6400 + 120 * 64) >> 7
      // = 110.
      const int m = skin(x, y);
      *byte_of(result, x, y) =
          (*byte_of(input_, x, y) * (128 - m) + ((work(x, y) + 32) >> 6) * m) >> 7;
    });
  }

 private:
  bool is_nv12() const { return input_->format == kob_image_format_nv12; }
  bool is_chroma() const { return is_nv12() && index_ > 0; }
  int step() const { return is_chroma() ? 2 : 1; }
  int& work(int x, int y) { return work_(x - x % step(), y - y % step()); }

  uint8_t* byte_of(const picture& image, int x, int y) const {
    if (!is_chroma()) return image.pixel(x, y) + index_;
    return image->data + (image->height + y / 2) * image->stride + x / 2 * 2 + index_ - 1;
  }

  const picture& input_;
  int index_;
  grid<int> work_;
};

}  // namespace

grid<int> box_filter(const grid<int>& map, int radius) {
  const kob_rect bounds = {0, 0, map.width, map.height};
  grid<int> means = map;
  for_each_point(bounds, [&](int x, int y) {
    const kob_rect window =
        rect_intersection({x - radius, y - radius, x + radius + 1, y + radius + 1}, bounds);
    int sum = 0;
    for_each_point(window, [&](int i, int j) { sum += map(i, j); });
    // The clipped window shrinks the divisor at the edges. The quotient is cut to sixteenths
    // before it is rounded: 10 over 4 pixels is 40 sixteenths and becomes 3.
    means(x, y) = (16 * sum / (rect_width(window) * rect_height(window)) + 8) >> 4;
  });
  return means;
}

grid<int> skin_map(const picture& input, int radius) {
  grid<int> map(input->width, input->height);
  const kob_rect bounds = {0, 0, map.width, map.height};
  if (input->format == kob_image_format_nv12) {
    for_each_point(bounds, [&](int x, int y) { map(x, y) = nv12_value(input, x, y); });
    return box_filter(map, radius);
  }
  grid<int> half(map.width / 2, map.height / 2);
  for_each_point({0, 0, half.width, half.height}, [&](int x, int y) {
    int sum = 2;
    for (int i = 0; i < 4; ++i) sum += rgb_value(input.pixel(2 * x + i % 2, 2 * y + i / 2));
    half(x, y) = sum >> 2;
  });
  // The radius counts half-size pixels here, so it reaches twice as far in the frame as it does
  // for NV12.
  half = box_filter(half, radius);
  for_each_point(bounds, [&](int x, int y) { map(x, y) = doubled_value(half, x, y); });
  return map;
}

picture filter_and_blend(const picture& input, const grid<int>& skin,
                         const std::vector<kob_rect>& windows, float sigma_s, float sigma_r) {
  const bool is_nv12 = input->format == kob_image_format_nv12;
  const float a = -1.41421354f / sigma_s;
  const float b = -1.41421354f / (255 * sigma_r);
  std::vector<int> table(766);
  // Three channels differ by at most 3 * 255 = 765 in sum, and NV12 triples its luma difference to
  // share that scale. At sigma_s 3.125 equal pixels weigh 81 of 128; with sigma_r 0.286 a luma
  // step of 30 weighs 14.
  for (int d = 0; d < 766; ++d) table[d] = static_cast<int>(std::exp(d * b + a) * 128 + 0.5f);
  const auto weight = [&](const uint8_t* p, const uint8_t* q) {
    const auto apart = [=](int c) { return std::abs(p[c] - q[c]); };
    return table[is_nv12 ? 3 * apart(0) : apart(0) + apart(1) + apart(2)];
  };

  grid<int> gradient_x(input->width, input->height);
  grid<int> gradient_y = gradient_x;
  for (const kob_rect& w : windows) {
    for_each_point(w, [&](int x, int y) {
      const int other_row = is_nv12 ? y + 1 : std::max(y - 1, w.top);
      gradient_x(x, y) = weight(input.pixel(x, y), input.pixel(std::max(x - 1, w.left), y));
      if (other_row < w.bottom) {
        gradient_y(x, y) = weight(input.pixel(x, y), input.pixel(x, other_row));
      }
    });
  }
  picture result = input;
  for (int index = 0; index < 3; ++index) {
    channel c(input, index);
    // The rows of all windows come before any columns, because filter_rows reloads its window from
    // the input and would wipe the column results of a window it overlaps.
    for (const kob_rect& w : windows) c.filter_rows(w, gradient_x);
    for (const kob_rect& w : windows) {
      c.filter_columns(w, gradient_y, std::exp(a + a));
      c.blend(w, skin, result);
    }
  }
  return result;
}

}  // namespace kob::test::plain
