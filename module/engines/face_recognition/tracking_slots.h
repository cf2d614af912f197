// What is known about the faces of a preview stream, and which of them a frame works on.
#pragma once

#include "core/bounded_list.h"
#include "module/engines/face_recognition/face_region.h"
#include "module/engines/face_recognition/landmarks/head_pose.h"
#include "module/engines/face_recognition/matching.h"

namespace kob::face_recognition {

struct tracking_slot {
  int32_t tracking_id = no_tracking_id;  // while the slot is free
  bool seen = false;                     // in the present frame
  int attempts = 0;                      // that ended without a name
  match_record match;                    // the accepted one
  match_ring ring;
  face_feature feature{};  // of the last frame that was worked on

  bool is_recognised() const { return match.has_person(); }

  void update_tracking_slot(const match_record& observed, const head_pose& pose);
};

// Places in the caller's arrays.
using face_batch = bounded_list<int, max_faces>;

class tracking_slots {
 public:
  // Starts a frame: frees the slots that the last one did not see, and chooses the faces to work
  // on, each of which then has a slot. Recognised faces use up the budget first, then come those
  // still pending, and last the new ones.
  face_batch schedule(std::span<const preview_face> faces, int budget);

  // NULL when the face has no slot. no_tracking_id finds a free one.
  tracking_slot* find(int32_t tracking_id);

  void reset() { slots_.fill({}); }

 private:
  void recycle();
  void keep_recognised(std::span<const preview_face> faces, int& budget);
  void choose_pending(std::span<const preview_face> faces, int& budget, face_batch& batch);
  void choose_new(std::span<const preview_face> faces, int budget, face_batch& batch);

  std::array<tracking_slot, max_faces> slots_;
};

}  // namespace kob::face_recognition
