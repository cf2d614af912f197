/*
 * Carries out the stages of both kinds of region on their work planes. For a range of rows
 * calc_gradient() comes first, horizontal_filter() then fills the filtered planes from the input,
 * and filter_downwards() works on them in place. Ranges have to be taken from top to bottom,
 * because the first row of one continues from the last row of the one before.
 */
#include "module/engines/skin_smoothing/filter/region_filter.h"

#include "module/engines/skin_smoothing/filter/gradient_kernels.h"

namespace kob::skin_smoothing {
namespace {

template <typename View>
View rows_of(const View& view, int width, row_range rows) {
  return view.cropped({0, rows.begin, width, rows.end});
}

// The first column has no neighbour within the region, and is weighed against itself.
void weigh_along_row(packed_view<const uint8_t> guide, int y, const work_window& work) {
  uint8_t* weights = work.gradient_x_of({y, y + 1}).data;
  weights[0] = work.table[0];
  // A width of 5 gives four weights here, for columns 1 to 4.
  weigh_edges(guide.channels, guide.pixel(1, y), guide.pixel(0, y), guide.width() - 1, work.table,
              weights + 1);
}

void weigh_between_rows(packed_view<const uint8_t> guide, int y, int neighbour,
                        const work_window& work) {
  weigh_edges(guide.channels, guide.pixel(0, y), guide.pixel(0, neighbour), guide.width(),
              work.table, work.gradient_y.row(y));
}

void filter_along_rows(packed_view<const uint8_t> input, plane<const uint8_t> weights,
                       const sample_planes& filtered, row_range rows, int16_t* scratch) {
  filter_rows(rows_of(input, input.width(), rows), weights, rows_of(filtered, input.width(), rows),
              scratch);
}

void filter_down_columns(const sample_planes& filtered, row_range rows, auto weights_of) {
  // Row 0 has nothing above it and stays as the horizontal pass left it.
  for (int y = std::max(rows.begin, 1); y < rows.end; ++y) {
    step_row(filtered.row(y), filtered.row(y - 1), weights_of(y), filtered.row(y));
  }
}

row_range chroma_rows(row_range rows) { return {rows.begin / 2, rows.end / 2}; }

plane<const uint8_t> even_rows(plane<const uint8_t> all) {
  // Doubling the stride skips the odd rows, so chroma row 3 gets the weights of luma row 6.
  return {all.data, all.width, all.height / 2, 2 * all.stride};
}

}  // namespace

void colour_region::calc_gradient(row_range rows) const {
  for (int y = rows.begin; y < rows.end; ++y) {
    weigh_along_row(guide, y, work);
    // Row 0 is weighed against itself, but neither vertical pass reads that weight.
    weigh_between_rows(guide, y, std::max(y - 1, 0), work);
  }
}

void colour_region::horizontal_filter(row_range rows) const {
  filter_along_rows(input, work.gradient_x_of(rows), work.filtered, rows, work.scratch);
}

void colour_region::filter_downwards(row_range rows) const {
  filter_down_columns(work.filtered, rows, [this](int y) { return work.gradient_y.row(y); });
}

void nv12_region::calc_gradient(row_range rows) const {
  for (int y = rows.begin; y < rows.end; ++y) {
    weigh_along_row({input.luma, 1}, y, work);
    // The last row has none below it, so its weights stay unwritten, and the vertical passes do
    // not read them.
    if (y + 1 < input.luma.height) weigh_between_rows({input.luma, 1}, y, y + 1, work);
  }
}

void nv12_region::horizontal_filter(row_range rows) const {
  filter_along_rows({input.luma, 1}, work.gradient_x_of(rows), work.filtered, rows, work.scratch);
  // Reuses the scratch memory, which the luma pass has finished with.
  filter_along_rows({input.chroma, 2}, even_rows(work.gradient_x_of(rows)), filtered_chroma,
                    chroma_rows(rows), work.scratch);
}

void nv12_region::filter_downwards(row_range rows) const {
  filter_down_columns(work.filtered, rows, [this](int y) { return work.gradient_y.row(y - 1); });
  filter_down_columns(filtered_chroma, chroma_rows(rows),
                      [this](int y) { return vertical_chroma_weights(y); });
}

const uint8_t* nv12_region::vertical_chroma_weights(int chroma_row) const {
  auto* weights = reinterpret_cast<uint8_t*>(work.scratch);
  // Chroma row 3 takes the weights between luma rows 6 and 7, for the downward and the upward step
  // alike. As the height is even, row 2 × chroma_row always has a row below it and so has been
  // written.
  weigh_chroma_edges(work.gradient_y.row(2 * chroma_row), filtered_chroma.first.width,
                     uv_weight_rate, weights);
  return weights;
}

}  // namespace kob::skin_smoothing
