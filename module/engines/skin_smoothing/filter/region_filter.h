// The edge-aware recursive filter over one region of a picture, stage by stage: edge weights, both
// ways along the rows, down the columns, and up again into the result.
#pragma once

#include "module/engines/skin_smoothing/filter/edge_weights.h"
#include "module/engines/skin_smoothing/filter/horizontal_kernels.h"
#include "module/engines/skin_smoothing/filter/vertical_kernels.h"

namespace kob::skin_smoothing {

// Rows of a region, `end` excluded.
struct row_range {
  int begin;
  int end;
};

// What the upward pass leaves in the work image: its results, for a region that overlaps this one,
// or anything, which spares writing the whole image once more.
enum class leaving { results, anything };

// The work planes, cut to the region.
struct work_window {
  const weight_table& table;
  plane<uint8_t> gradient_x;  // column c: the weight between columns c − 1 and c
  plane<uint8_t> gradient_y;
  sample_planes filtered;
  int16_t* scratch;        // of row_scratch_size()
  int gradient_x_top = 0;  // the row of the region that `gradient_x` begins with

  plane<uint8_t> gradient_x_of(row_range rows) const {
    return gradient_x.cropped(
        {0, rows.begin - gradient_x_top, gradient_x.width, rows.end - gradient_x_top});
  }
};

// Runs up the columns with `weights_of(y)` and hands each finished row to `emit(y, samples)`.
void filter_upwards(const sample_planes& filtered, leaving what, auto weights_of, auto emit) {
  const int last = filtered.first.height - 1;
  sample_row below = filtered.row(last);
  emit(last, below);
  for (int y = last - 1; y >= 0; --y) {
    const sample_row out = what == leaving::results ? filtered.row(y) : below;
    step_row(filtered.row(y), below, weights_of(y), out);
    emit(y, out);
    below = out;
  }
}

// Row r of `gradient_y` holds the weights between rows r − 1 and r.
struct colour_region {
  static constexpr int band_height = strip_height;

  void calc_gradient(row_range rows) const;
  void horizontal_filter(row_range rows) const;
  void filter_downwards(row_range rows) const;

  void filter_upwards(leaving what, auto emit) const {
    skin_smoothing::filter_upwards(
        work.filtered, what, [this](int y) { return work.gradient_y.row(y + 1); }, emit);
  }

  packed_view<const uint8_t> input;
  packed_view<const uint8_t> guide;  // whose edges stop the filter
  work_window work;
};

// Has an even size, as have its ranges of rows. Row r of `gradient_y` holds the weights between
// rows r and r + 1.
struct nv12_region {
  static constexpr int band_height = 2 * strip_height;

  void calc_gradient(row_range rows) const;
  void horizontal_filter(row_range rows) const;
  void filter_downwards(row_range rows) const;

  void filter_upwards(leaving what, auto emit_luma, auto emit_chroma) const {
    skin_smoothing::filter_upwards(
        work.filtered, what, [this](int y) { return work.gradient_y.row(y); }, emit_luma);
    skin_smoothing::filter_upwards(
        filtered_chroma, what, [this](int y) { return vertical_chroma_weights(y); }, emit_chroma);
  }

  // Valid until the scratch memory is next used.
  const uint8_t* vertical_chroma_weights(int chroma_row) const;

  nv12_view<const uint8_t> input;
  work_window work;
  sample_planes filtered_chroma;
  float uv_weight_rate;
};

// All but the upward pass of a region that overlaps no other, a band at a time, so that each stage
// finds the last one's rows in the cache. Every band uses the first rows of `gradient_x`.
template <typename Region>
void filter_in_bands(Region region) {
  const int height = region.work.filtered.first.height;
  for (row_range rows{}; rows.end < height;) {
    rows = {rows.end, rows.end + std::min(Region::band_height, height - rows.end)};
    region.work.gradient_x_top = rows.begin;
    region.calc_gradient(rows);
    region.horizontal_filter(rows);
    region.filter_downwards(rows);
  }
}

}  // namespace kob::skin_smoothing
