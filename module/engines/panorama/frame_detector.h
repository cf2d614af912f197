#pragma once

#include <cmath>

#include "image/plane.h"
#include "module/engines/panorama/status.h"
#include "module/engines/panorama/sweep.h"

namespace kob::panorama {

// Fills a small gray plane from a caller's sound image, or refuses its format.
using preview_reducer = pano_status (*)(plane<uint8_t> dst, const kob_image& preview);

// Adds up the camera's motion over the previews, and tells when the next frame is due.
class frame_detector {
 public:
  pano_status start(const kob_image& first_frame, preview_reducer reduce);

  // A preview of another width than the last one sets the scale and counts as no motion, and so
  // does one whose motion cannot be told. A sweep in a known direction tells more of it.
  pano_status observe(const kob_image& preview, kob_panorama_direction direction);

  // PANO_DIR_UNKNOWN until the motion is large enough to tell.
  kob_panorama_direction apparent_direction() const;

  // Strict detection also wants the camera neither too far on nor off to the side.
  bool is_frame_due(kob_panorama_direction direction, float overlap, bool strict) const;

  // In whole pixels of the latest preview, as the caller gave it.
  kob_point motion() const;

  // Detection starts again from a frame that is due, or that the capture reserves. Once a stitch
  // has ended, a frame that was refused gives its motion back: the next offset counts from the
  // last frame that was taken. A frame taken where that motion put it, as its overlap told
  // nothing, passes on what the previews may have missed of it.
  void clear_motion();
  void settle_frame(bool taken, bool placed_by_motion);

  // Whether the motion handed over to the stitch is told: since the last frame that was placed by
  // what it shows, the previews that told nothing along the sweep may have hidden no more of the
  // motion than strict detection lets a step be off, at the pace of those that saw the camera
  // move.
  bool handed_over_is_told(kob_panorama_direction direction) const;

  kob_point to_frame_pixels(kob_point offset, frame_size frame) const;

 private:
  preview_reducer reduce_ = nullptr;
  plane_buffer<uint8_t> preview_prev_;
  plane_buffer<uint8_t> preview_cur_;
  frame_size reference_;
  float preview_to_frame_ = 1;

  // In pixels of the latest preview, to a fraction of one.
  struct travel {
    double x = 0;
    double y = 0;
    int told = 0;    // previews that told motion along the sweep
    int untold = 0;  // and those that told nothing of it

    // What the previews that told nothing may have hidden, at the pace of those that saw the
    // camera move; all of it when none did.
    double missed() const {
      if (untold == 0) return 0;
      if (told == 0) return INFINITY;
      return untold * std::hypot(x, y) / told;
    }

    void add(const travel& more) {
      x += more.x;
      y += more.y;
      told += more.told;
      untold += more.untold;
    }
  };
  travel motion_;
  travel handed_over_;  // cleared since the last stitch
  double missed_ = 0;  // of the motion that placed the frames taken since one placed by its overlap
};

}  // namespace kob::panorama
