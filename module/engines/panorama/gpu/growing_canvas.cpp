/*
 * Builds the panorama on the host by blending each new frame into a wide canvas. Calls run in the
 * order allocate, start, blend_frame for each further frame, crop_into. A blend finds its seam at
 * half size, clear of the band around the last seam, doubles it and feathers across it. The
 * frame's corner, the last seam and the rows common to all frames carry over between blends.
 */
#include "module/engines/panorama/gpu/growing_canvas.h"

#include "module/engines/panorama/feathering.h"

namespace kob::panorama {
namespace {

constexpr float canvas_length = 4.5f;  // in frames

// A linear ramp that pauses for one column at the seam.
struct ramp_blender {
  int band;

  uint8_t mix(uint8_t frame, uint8_t canvas, int from_seam) const {
    // With band 4, the frame's weight is 1/16 at -4, 7/16 at both -1 and 0, 9/16 at 1 and 15/16 at
    // 4. Further than band from the seam it would leave the range 0 to 1.
    const int numerator = 2 * (band + from_seam) + (from_seam < 0 ? 1 : -1);
    const float weight = static_cast<float>(numerator) / static_cast<float>(4 * band);
    return static_cast<uint8_t>(canvas * (1.0 - weight) + 0.5 + static_cast<float>(frame) * weight);
  }

  void blend_luma(const seam_crossing& row) const {
    for (int x = row.begin; x < row.end; ++x) {
      row.canvas_at(x) = mix(row.frame_row[x], row.canvas_at(x), x - row.seam);
    }
  }

  void blend_chroma(const seam_crossing& row) const {
    for (int x = row.begin; x < row.end; x += 2) {
      uint8_t* canvas = row.canvas_pair(x);
      for (const int k : {0, 1}) canvas[k] = mix(row.frame_pair(x)[k], canvas[k], x - row.seam);
    }
  }
};

// `full` has twice as many rows, give or take one. Those in between take the mean.
void double_seam(std::span<const int32_t> half, std::span<int32_t> full) {
  const int half_rows = static_cast<int>(half.size());
  const int lead = 2 * half.size() <= full.size() ? 1 : 0;
  for (int y = 0; y < std::ssize(full); ++y) {
    const int at = std::clamp(y - lead, 0, 2 * (half_rows - 1));
    // The sum of two half-size columns is twice their mean, so it is already at full scale. Half
    // {10, 12} gives 20, 20, 22, 24 over four rows (lead 1) and 20, 22, 24 over three (lead 0).
    full[y] = half[at / 2] + half[(at + 1) / 2];
  }
}

}  // namespace

pano_status growing_canvas::allocate(frame_size frame, kob_image_format format) {
  frame_ = frame;
  band_ = blend_band(frame.width);
  bottom_ = frame.height;
  return pano_image_create(canvas_, {share_of(frame.width, canvas_length) & ~1, frame.height},
                           format);
}

pano_status growing_canvas::start(const pano_image& first) {
  if (!seam_.allocate(frame_.height, 0)) return status::no_memory;
  pano_image_fill_black(pano_image_wrap(*canvas_));
  pano_image_copy(first, pano_image_wrap(*canvas_));
  return status::ok;
}

// Keeps the new seam to the right of the band around the last one.
void growing_canvas::bar_last_band(kob_point half_offset) {
  const int shift = row_in_previous_overlap(half_offset.y, offset_.y >> 1);
  const int first = std::max(-shift, 0);
  const int last_first = std::max(shift, 0);
  const int rows = std::min(static_cast<int>(half_seam_.size()) - first,
                            static_cast<int>(seam_.size()) / 2 - last_first);
  for (int k = 0; k < rows; ++k) {
    // In half-size columns of the new frame: a last seam at 100, band 16 and a shift of 40 give 50
    // + 8 - 20 + 1 = 39. That is column 118 of the last frame, past the band's end at 116.
    half_seam_[first + k] = seam_[last_first + 2 * k + 1] / 2 + band_ / 2 - half_offset.x + 1;
  }
}

bool growing_canvas::find_seam(kob_point offset, plane<const uint8_t> last_half,
                               plane<const uint8_t> half) {
  const kob_point half_offset = {offset.x >> 1, offset.y >> 1};
  const panorama_overlap overlap = overlap_of(last_half, half, half_offset);
  if (!half_seam_.allocate(overlap.height(), 0)) return false;
  // Reads the last frame's seam_ and offset_, so it has to run before seam_ is resized and offset_
  // replaced.
  bar_last_band(half_offset);
  if (!finder_.min_cost_path(overlap, band_ / 2, half_seam_) ||
      !seam_.allocate(frame_.height - std::abs(offset.y))) {
    return false;
  }
  double_seam(half_seam_, seam_);
  return true;
}

pano_status growing_canvas::blend_frame(const pano_image& frame, kob_point offset,
                                        plane<const uint8_t> last_half, plane<const uint8_t> half) {
  if (!find_seam(offset, last_half, half)) return status::no_memory;
  offset_ = offset;
  corner_ = {corner_.x + offset.x, corner_.y + offset.y};
  top_ = std::max(top_, corner_.y);
  bottom_ = std::min(bottom_, corner_.y + frame_.height);
  feather_into(pano_image_wrap(*canvas_), frame, {corner_, offset, seam_}, ramp_blender{band_});
  return status::ok;
}

pano_status growing_canvas::crop_into(owned_image& out) {
  const int width = std::min(corner_.x + frame_.width, canvas_->width) & ~1;
  // The 1 pays for rounding top up to even: top_ 3 and bottom_ 479 give 474 rows from row 4,
  // ending at 478, where 476 rows would run to 480.
  const int height = (bottom_ - top_ - 1) & ~1;
  if (height <= 0) return status::not_supported;
  const int top = round_up(top_, 2);
  // Taken while the record still has the old stride, which is overwritten below.
  const pano_image kept = pano_image_wrap(*canvas_).cropped({0, top, width, top + height});

  // Every row moves towards the start of the buffer, so none is overwritten before its turn.
  out = std::move(canvas_);
  kob_image* packed = out.get();
  packed->width = packed->stride = width;
  packed->height = height;
  pano_image_copy(kept, pano_image_wrap(*packed));
  return status::ok;
}

}  // namespace kob::panorama
