/*
 * Carries a sweep from single frames to the joined picture. Each frame is projected, reduced to a
 * pyramid and aligned with the one before; the projected frames and their offsets are kept until
 * the end, but pyramids only of the last two. The last step puts the frames in order from left to
 * right, and gives up the tables and pyramids first, so init() must come before another sweep.
 */
#include "module/engines/panorama/cpu/panorama_core.h"

#include "core/failure.h"
#include "module/engines/panorama/cpu/synthesis.h"
#include "module/engines/panorama/debug_print.h"

namespace kob::panorama {

pano_status panorama_core::init(frame_size size, kob_image_format format, bool rightward,
                                int overlap_percent) {
  size_ = size;
  format_ = format;
  rightward_ = rightward;
  plan_ = plan_alignment(size, overlap_percent);
  return tables_.build(size) ? status::ok : status::no_memory;
}

pano_status panorama_core::add_input(const pano_image& frame, int index, detected_offset expected) {
  KOB_PASS(pano_image_create(pProject_[index], tables_.output_size(), format_));
  const pano_image projected = pano_image_wrap(*pProject_[index]);
  tables_.project(frame, projected);

  std::swap(previous_pyramid_, pyramid_);
  if (!pyramid_.build(projected.luma, plan_)) return status::no_memory;
  // Cleared ahead of the early returns below, so that neither a first frame nor an unmatched one
  // shows the answer of an earlier frame.
  placed_as_expected_ = false;
  if (index == 0) return status::ok;

  // The search looks to the right only, so a leftward sweep is aligned from new to old.
  const std::optional<placement> found =
      rightward_ ? panorama_core_align(plan_, previous_pyramid_, pyramid_, expected)
                 : panorama_core_align(
                       plan_, pyramid_, previous_pyramid_,
                       {saturated_point(-int64_t{expected.offset.x}, -int64_t{expected.offset.y}),
                        expected.told});
  if (!found) {
    // The next frame is aligned with the last one, as if this one had not come.
    std::swap(previous_pyramid_, pyramid_);
    pProject_[index].reset();
    return status::unmatched;
  }
  // In a leftward sweep the new frame is the left neighbour of the last one, so the offset found
  // belongs to the last one. Three such frames fill slots 0 and 1; reversed in panorama(), they
  // become slots 2 and 1, and the leftmost frame keeps a zero offset.
  align_results_[rightward_ ? index : index - 1] = found->offset;
  placed_as_expected_ = found->expected;
  return status::ok;
}

pano_status panorama_core::panorama(int count, owned_image& out) {
  constexpr const char* function = "panorama_core_panorama";
  PANO_DEBUG(function, "start synthesis %d image(s), (size: %dx%d)", count, size_.width,
             size_.height);
  tables_ = {};
  previous_pyramid_ = {};
  pyramid_ = {};
  if (!rightward_) {
    std::reverse(pProject_.begin(), pProject_.begin() + count);
    std::reverse(align_results_.begin(), align_results_.begin() + count);
  }

  // Frames are counted from the left, so a leftward sweep that is cut short loses the frames
  // captured first.
  const int kept = count_level_frames(std::span(align_results_).first(count), size_.height);
  if (kept < count) {
    PANO_DEBUG(function, "Actual # of image in synthesis is %d. (ignored after)", kept);
  }
  if (kept > 1) {
    return compose(std::span(pProject_).first(kept), std::span(align_results_).first(kept),
                   blend_band(size_.width), out);
  }
  // After the reversal the first captured frame lies in the last slot, 2 of a count of 3. The
  // count must be at least 1.
  const int first_captured = rightward_ ? 0 : count - 1;
  PANO_DEBUG(function, "saving pProject[%d]", first_captured);
  PANO_DEBUG(function, "Exiting synthesis: pi->g_nCount(%d) == 1", kept);
  out = std::move(pProject_[first_captured]);
  return status::ok;
}

}  // namespace kob::panorama
