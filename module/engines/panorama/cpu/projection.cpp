/*
 * Bends a frame onto the cylinder with tables that build() works out once per size.
 * fill_positions() must run before fill_runs(), which cuts the column positions into windows for
 * the kernels. project() then treats the frame as two halves that share one table of rows counted
 * from the middle: luma goes through stretched_ in two passes, chroma is copied pair by pair. As
 * both halves reuse stretched_, one object cannot project two frames at once.
 */
#include "module/engines/panorama/cpu/projection.h"

namespace kob::panorama {
namespace {

// sqrt(radius² − i²) for i = 0, 1, ..., by the midpoint recurrence.
void panorama_circle_heights(int radius, std::span<int32_t> heights) {
  int height = radius;
  int step_down = 1 - 2 * radius;
  // Holds height² + i² − radius², and step_down is what lowering height by one adds to it. The
  // height drops when that brings the error nearer to zero: radius 5 gives 5, 5, 5, 4, 3.
  int error = 0;
  for (int i = 0; i < std::ssize(heights); ++i) {
    heights[i] = height;
    error += 2 * i + 1;
    if (2 * error + step_down > 0) {
      --height;
      error += step_down;
      step_down += 2;
    }
  }
}

// The rows from the middle of a plane downward, or upward.
template <typename T>
plane<T> outward_half(plane<T> whole, bool upper) {
  const int half = whole.height / 2;
  // The negative stride makes row 0 the one just above the middle, so both halves are read outward
  // by the same code.
  if (upper) return {whole.row(half - 1), whole.width, half, -whole.stride};
  return {whole.row(half), whole.width, half, whole.stride};
}

}  // namespace

bool panorama_projection_tables::build(frame_size size) {
  const int width = size.width / run_length * run_length;
  if (!source_columns_.allocate(width) || !source_rows_.allocate(width, size.height / 2) ||
      !runs_.allocate(width / run_length) || !stretched_.allocate(width, size.height / 2)) {
    return false;
  }
  fill_positions();
  fill_runs();
  return true;
}

void panorama_projection_tables::fill_positions() {
  const plane<int32_t> rows = source_rows_.view();
  const int centre = rows.width / 2;
  const uint32_t focal = focal_length(rows.width) * position_one;
  const auto reach = [&](int from_centre, uint32_t circle_height, int half_extent) {
    // The cap leaves a fraction of 0 on the outermost row or column, so interpolation needs
    // nothing beyond it.
    return std::min<int32_t>(focal * from_centre / circle_height, (half_extent - 1) * position_one);
  };

  // The right half of the column table holds the circle's heights until its turn comes.
  const std::span<int32_t> heights(source_columns_.data() + centre, centre);
  panorama_circle_heights(cylinder_radius(rows.width), heights);
  for (int j = 0; j < rows.height; ++j) {
    int32_t* right = rows.row(j) + centre;
    for (int i = 0; i < centre; ++i) right[-1 - i] = right[i] = reach(j, heights[i], rows.height);
  }
  // This runs after the rows are filled, since it overwrites the heights they need. heights[i] is
  // the same element as source_columns_[centre + i], so `outward` is read before the store.
  for (int i = 0; i < centre; ++i) {
    const int32_t outward = reach(i, heights[i], centre);
    source_columns_[centre + i] = centre * position_one + outward;
    source_columns_[centre - 1 - i] = (centre - 1) * position_one - outward;
  }
}

void panorama_projection_tables::fill_runs() {
  const int32_t* position = source_columns_.data();
  for (column_run& run : runs_) {
    // Near the right edge the window is held inside the row. At width 800, column 799 has its
    // window at 784 and left tap 15; the right tap would be 16 and is held at 15.
    run.window = std::min(*position / position_one, source_rows_.width() - window_length);
    for (int k = 0; k < run_length; ++k, ++position) {
      const int left = *position / position_one - run.window;
      run.taps[2 * k] = left;
      run.taps[2 * k + 1] = std::min(left + 1, window_length - 1);
      run.fractions[k] = *position % position_one;
    }
  }
}

void panorama_projection_tables::project(const pano_image& src, const pano_image& dst) {
  const int half_height = source_rows_.height();
  // Where both halves claim the middle chroma row, the upper one stays.
  for (const bool upper : {false, true}) {
    project_luma_half(outward_half(src.luma, upper), outward_half(dst.luma, upper));
    for (int j = 0; j < half_height; j += 2) {
      // With a half height of 540 the halves start at chroma rows 270 and 269. With 541, y is 541
      // and 540, and both start at row 270.
      const int y = upper ? half_height - 1 - j : half_height + j;
      project_chroma_row(src.chroma, dst.chroma.row(y / 2), j, upper);
    }
  }
}

void panorama_projection_tables::project_luma_half(plane<const uint8_t> src, plane<uint8_t> dst) {
  stretch_rows(src, runs_, stretched_.view());
  bend_columns(stretched_.view(), source_rows_.view(), dst);
}

void panorama_projection_tables::project_chroma_row(plane<const uint8_t> src, uint8_t* dst, int j,
                                                    bool upper) const {
  const int width = source_rows_.width();
  const int half_height = source_rows_.height();
  const int32_t* columns = source_columns_.data();
  const int32_t* rows = source_rows_.view().row(j);
  // Only the right half is looked up, and the left is its mirror image. Pairs start at even
  // columns to keep the two chroma samples together: at width 800, pair 400 mirrors to 398.
  for (int x = width / 2; x < width; x += 2) {
    const int outward = rows[x] >> position_bits;
    const uint8_t* from = src.row((upper ? half_height - 1 - outward : half_height + outward) >> 1);
    const int pair = (columns[x] >> position_bits) & ~1;
    std::memcpy(dst + x, from + pair, 2);
    std::memcpy(dst + width - 2 - x, from + width - 2 - pair, 2);
  }
}

}  // namespace kob::panorama
