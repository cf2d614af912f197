// Finding the translation between two projected frames, from coarse to fine.
#pragma once

#include <array>
#include <optional>

#include "image/plane.h"
#include "module/engines/panorama/sweep.h"

namespace kob::panorama {

// What follows from the frame size. A level of depth d is the frame shifted right by d.
struct alignment_plan {
  frame_size size;
  int depth = 0;         // of the coarsest level
  int level0_shift = 0;  // the depth of the finest
  int score_shift = 0;   // at the finest level, keeps a score's sums near 2^11 pixels' worth
  int margin = 0;        // columns left out at both sides of both frames
  kob_rect search{};     // around the expected offset
};

alignment_plan plan_alignment(frame_size size, int overlap_percent);

class panorama_pyramid {
 public:
  // False when memory ran out.
  [[nodiscard]] bool build(plane<const uint8_t> projected, const alignment_plan& plan);

  plane<const uint8_t> at_depth(int depth) const { return levels_[depth].view(); }

 private:
  static constexpr int max_depth = 8;  // of the largest frame that fits a core

  std::array<plane_buffer<uint8_t>, max_depth + 1> levels_;
};

// The squared correlation of the overlap when `second` lies at `offset` in `first`, with its sign,
// in Q28; 0 for no overlap or a flat one. Both are pyramid levels; `offset.x` is not negative.
int32_t panorama_core_match_score(plane<const uint8_t> first, plane<const uint8_t> second,
                                  kob_point offset, int margin, int shift);

// Detection's offset of a frame from the one before, in pixels of the frames, and whether the
// previews told all of it along the sweep.
struct detected_offset {
  kob_point offset{};
  bool told = true;
};

// Where a frame lies in the one before, and whether that is the expected offset.
struct placement {
  kob_point offset;
  bool expected = false;

  bool operator==(const placement&) const = default;
};

// Where `second` lies in `first`, never to its left, or nothing when it matches `first` nowhere in
// the search window. When that window misses `first` altogether, the answer is one whole frame
// across and down. Where the scores do not tell one place from the others, as over a plain
// overlap, the answer is the expected offset put on the cylinder. Where the previews did not tell
// that offset, both of these are nothing instead. Over ribs that lean, which match all along
// themselves, the place is read across them in the row of that offset.
std::optional<placement> panorama_core_align(const alignment_plan& plan,
                                             const panorama_pyramid& first,
                                             const panorama_pyramid& second,
                                             detected_offset expected);

}  // namespace kob::panorama
