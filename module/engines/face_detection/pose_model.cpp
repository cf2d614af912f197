/*
 * Derives every pose from five stored cascades by mirroring and quarter turns. model_of_pose()
 * picks the cascade and the transformation; position() and copy_tables() must then apply the same
 * one, or features would look up codes in tables that do not fit them.
 */
#include "module/engines/face_detection/pose_model.h"

#include <bit>

#include "embedded/face_cascades.h"
#include "module/engines/face_detection/pose.h"

namespace kob::face_detection {

kob_point pose_model::position(int feature) const {
  constexpr int last = window_side - 1;
  kob_point at = {stored[feature], stored[shape.num_features() + feature]};
  if (mirrored) at.x = last - at.x;
  // One turn takes the top left corner (0, 0) to the top right (31, 0).
  for (int turn = 0; turn < quarter_turns; ++turn) at = {last - at.y, at.x};
  return at;
}

void pose_model::copy_tables(uint8_t* lut) const {
  // The neighbours of a code lie clockwise, so two bits are a quarter turn.
  std::array<uint8_t, lbp_code_count> stored_code{};
  // Goes from a code as seen back to the stored one, so the steps are undone in reverse: first the
  // turn, then the mirror.
  for (int code = 0; code < lbp_code_count; ++code) {
    const uint8_t unturned = std::rotr(static_cast<uint8_t>(code), 2 * quarter_turns);
    stored_code[code] = mirrored ? mirror_lbp_code(unturned) : unturned;
  }

  const int num_features = shape.num_features();
  const uint8_t* table = stored + 2 * num_features;
  for (int feature = 0; feature < num_features; ++feature, table += lbp_code_count) {
    for (const uint8_t code : stored_code) *lut++ = table[code];
  }
}

pose_model model_of_pose(int32_t rop_angle, int32_t rip_angle) {
  // Leaves a tilt of -30, 0 or 30: 60 is one quarter with -30, and 330 is four quarters, taken as
  // none, with -30.
  const int quarters = (rip_angle + rip_step) / quarter_turn;
  const int tilt = rip_angle - quarters * quarter_turn;

  // A mirror reverses the tilt as well as the way the face looks.
  const bool mirrored = rop_angle > 0 || (rop_angle == 0 && tilt > 0);
  const fd_job wanted = mirrored ? fd_job{-rop_angle, -tilt} : fd_job{rop_angle, tilt};

  const cascade_shape* shape = stored_cascades.data();
  const uint8_t* stored = embedded::face_cascades().data();
  // The search has no end check; it relies on every wanted pair being among the five.
  for (; fd_job{shape->rop_angle, shape->rip_angle} != wanted; ++shape) {
    stored += shape->stored_bytes();
  }
  return {*shape, stored, mirrored, quarters % 4};
}

}  // namespace kob::face_detection
