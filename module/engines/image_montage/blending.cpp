/*
 * Turns the differences along the border into a correction for the inside pixels, then adds it to
 * the patch over a copy of the main image. Blending() leaves its grid and membrane in the context.
 * ComposeResult() reads that membrane, so it must follow a successful Blending() with the same
 * boundary.
 */
#include "module/engines/image_montage/blending.h"

#include "module/engines/image_montage/mean_value.h"
#include "module/engines/image_montage/membrane_kernels.h"

namespace kob::image_montage {
namespace {

// Membrane values are fixed point, so a difference of -3 is stored as -3 * 2^membrane_bits.
void pin_to_border(const MVCBoundaryInfo& boundary, plane<correction> membrane) {
  constexpr int one = 1 << membrane_bits;
  for (size_t i = 0; i < boundary.points.size(); ++i) {
    const auto [r, g, b] = boundary.diffs[i];
    membrane.at(boundary.points[i].x, boundary.points[i].y) = {r * one, g * one, b * one, 0};
  }
}

// Where a run of inside pixels ends.
const area* end_of_inside(const area* first, const area* last) {
  // The inner search finds the next border pixel and the outer one looks for an outside pixel only
  // before it, so the nearer of the two ends the run.
  return find_area(first, find_area(first, last, area::border), area::outside);
}

}  // namespace

bool Blending(const MVCBoundaryInfo& boundary, MVCContext& context) {
  if (!build_grid(boundary.mask, boundary.points, context.grid)) return false;
  if (!context.membrane.allocate(boundary.mask.width, boundary.mask.height)) return false;
  const plane<correction> membrane = context.membrane.view();
  pin_to_border(boundary, membrane);
  if (!evaluate_nodes(boundary, context.grid.nodes, membrane)) return false;
  // Must come last, because it starts from the values at the border and the nodes.
  InterpolateMembrane(context.grid, membrane);
  return true;
}

void ComposeResult(const kob_image& main_image, const kob_image& patch,
                   const MVCBoundaryInfo& boundary, const MVCContext& context,
                   const kob_rect& region, const kob_image& output) {
  // Pixels that no run below covers, the border's own included, keep these values.
  std::copy_n(main_image.data, main_image.stride * main_image.height, output.data);

  const rgba_view from(patch, boundary.x0, boundary.y0);
  const rgba_view to(output, region.left + boundary.x0, region.top + boundary.y0);
  for (int y = 0; y < boundary.mask.height; ++y) {
    const area* row = boundary.mask.row(y);
    const area* row_end = row + boundary.mask.width;
    for (const area* run = find_area(row, row_end, area::inside); run != row_end;) {
      const area* run_end = end_of_inside(run, row_end);
      const ptrdiff_t x = run - row;
      add_membrane(from.pixel(x, y), context.membrane.view().row(y) + x, run_end - run,
                   to.pixel(x, y));
      run = find_area(run_end, row_end, area::inside);
    }
  }
}

}  // namespace kob::image_montage
