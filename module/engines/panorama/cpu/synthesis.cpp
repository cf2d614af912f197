/*
 * Joins aligned frames into one canvas. compose() first finds a seam for each neighbouring pair,
 * then sizes the canvas from the trail of the frames' corners, and finally lays the frames in from
 * left to right. The order matters in both loops: each seam is limited by the one before it, and
 * each frame is faded into what the earlier ones left on the canvas. The lists hold at most
 * max_frames frames, with one offset for each.
 */
#include "module/engines/panorama/cpu/synthesis.h"

#include <array>

#include "core/failure.h"
#include "module/engines/panorama/cpu/blenders.h"
#include "module/engines/panorama/seam.h"

namespace kob::panorama {
namespace {

constexpr int canvas_multiple = 16;

// The path of the frames' corners, from that of the first.
struct trail {
  // Since the path starts at zero, highest is at most 0 and lowest at least 0. Corners at rows 0,
  // 5 and −7 give a drift of 12.
  kob_point end{};
  int highest = 0;
  int lowest = 0;

  void step(kob_point offset) {
    end = {end.x + offset.x, end.y + offset.y};
    highest = std::min(highest, end.y);
    lowest = std::max(lowest, end.y);
  }

  int drift() const { return lowest - highest; }
};

// The seam of each frame with the one before it.
using seam_list = std::array<panorama_seam, max_frames>;

// Bars what lies left of the previous seam's band, so that no column is blended twice.
void bar_previous_band(panorama_seam& seam, kob_point offset, const panorama_seam& previous,
                       kob_point previous_offset, int margin) {
  const int shift = row_in_previous_overlap(offset.y, previous_offset.y);
  const int end =
      std::min(static_cast<int>(seam.size()), static_cast<int>(previous.size()) - shift);
  // The bounds keep both y and y + shift inside their seams; rows that the previous seam does not
  // reach keep the 0 from allocation. seams[0] is never allocated, and with a size of 0 the loop
  // does not run.
  for (int y = std::max(-shift, 0); y < end; ++y) {
    // Subtracting offset.x turns a column of the previous frame into one of this frame. With the
    // previous seam at 300, an offset of 200 and a margin of 16, the value is 117.
    seam[y] = previous[y + shift] - offset.x + margin + 1;
  }
}

pano_status panorama_core_find_seams(std::span<const owned_image> frames,
                                     std::span<const kob_point> offsets, int margin,
                                     seam_list& seams) {
  seam_finder finder;
  for (size_t j = 1; j < frames.size(); ++j) {
    // Such a step leaves the two frames no column in common to put a seam in.
    if (offsets[j].x >= frames[j]->width) return status::not_supported;
    const panorama_overlap overlap =
        overlap_of(luma_plane(*frames[j - 1]), luma_plane(*frames[j]), offsets[j]);
    if (!seams[j].allocate(overlap.height(), 0)) return status::no_memory;
    bar_previous_band(seams[j], offsets[j], seams[j - 1], offsets[j - 1], margin);
    if (!finder.min_cost_path(overlap, margin, seams[j])) return status::no_memory;
  }
  return status::ok;
}

// `top` is the row of the first frame that the canvas starts with.
void panorama_core_blend(const pano_image& canvas, std::span<const owned_image> frames,
                         std::span<const kob_point> offsets, const seam_list& seams, int top,
                         const auto& blender) {
  const pano_image first = pano_image_wrap(*frames[0]);
  pano_image_copy(
      first.cropped({0, top, std::min(first.width(), canvas.width()), top + canvas.height()}),
      canvas);
  // Corners are in canvas coordinates, and the canvas starts `top` rows down the first frame, so
  // that frame's corner lies above it.
  kob_point corner = {0, -top};
  for (size_t j = 1; j < frames.size(); ++j) {
    corner = {corner.x + offsets[j].x, corner.y + offsets[j].y};
    feather_into(canvas, pano_image_wrap(*frames[j]), {corner, offsets[j], seams[j]}, blender);
  }
}

}  // namespace

int count_level_frames(std::span<const kob_point> offsets, int height) {
  trail corners;
  int count = 0;
  for (const kob_point offset : offsets) {
    corners.step(offset);
    // At a height of 1000, a drift of 500 still passes and 501 ends the count. Drift never
    // shrinks, so no later frame could pass either.
    if (height - corners.drift() < height / 2) break;
    ++count;
  }
  return count;
}

pano_status compose(std::span<const owned_image> frames, std::span<const kob_point> offsets,
                    int margin, owned_image& out) {
  seam_list seams;
  KOB_PASS(panorama_core_find_seams(frames, offsets, margin, seams));

  trail corners;
  for (const kob_point offset : offsets) corners.step(offset);
  // The rows in common are the height less the drift: 1080 with a drift of 12 leaves 1068, cut to
  // 1056. They begin at corners.lowest, which is why that is passed on as `top`.
  const frame_size size = {
      (frames[0]->width + corners.end.x) / canvas_multiple * canvas_multiple,
      (frames[0]->height - corners.drift()) / canvas_multiple * canvas_multiple};
  if (size.height == 0) return status::not_supported;
  KOB_PASS(pano_image_create(out, size, frames[0]->format));

  const pano_image canvas = pano_image_wrap(*out);
  pano_image_fill_black(canvas);
  // The blender is a template argument, so each choice gets its own copy of the loop, and the
  // margin alone decides between them.
  if (fast_blender::serves(margin)) {
    panorama_core_blend(canvas, frames, offsets, seams, corners.lowest, fast_blender{margin});
  } else {
    panorama_core_blend(canvas, frames, offsets, seams, corners.lowest, generic_blender{margin});
  }
  return status::ok;
}

}  // namespace kob::panorama
