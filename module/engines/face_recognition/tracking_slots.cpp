/*
 * Shares out the recognition work of a preview stream over its frames and keeps what was learnt
 * about each face in a slot. schedule() frees stale slots, charges recognised faces to the budget,
 * and fills the batch with pending faces, then new ones. Results come back through
 * update_tracking_slot, whose count of failed attempts steers later choices.
 */
#include "module/engines/face_recognition/tracking_slots.h"

#include <numbers>

namespace kob::face_recognition {
namespace {

// After so many a face waits until the others have had theirs.
constexpr int max_attempts = 5;

float to_degrees(float radians) { return radians * 180 / std::numbers::pi_v<float>; }

}  // namespace

// A certain score names the face at once and bypasses the ring; others need the vote. Without a
// winner the earlier match stays, so a recognised slot keeps its name.
void tracking_slot::update_tracking_slot(const match_record& observed, const head_pose& pose) {
  if (observed.best > level::certain) {
    match = observed;
  } else {
    ring.add(observed);
    const match_record vote = ring.vote_recent_matches(to_degrees(pose.rx), to_degrees(pose.ry));
    if (vote.has_person()) {
      match = {.face_id = observed.face_id, .person_id = vote.person_id, .best = vote.best};
    }
  }
  attempts = is_recognised() ? 0 : attempts + 1;
}

face_batch tracking_slots::schedule(std::span<const preview_face> faces, int budget) {
  face_batch batch;
  recycle();
  keep_recognised(faces, budget);
  choose_pending(faces, budget, batch);
  choose_new(faces, budget, batch);
  return batch;
}

tracking_slot* tracking_slots::find(int32_t tracking_id) {
  const auto found = std::ranges::find(slots_, tracking_id, &tracking_slot::tracking_id);
  return found != slots_.end() ? &*found : nullptr;
}

void tracking_slots::recycle() {
  for (tracking_slot& slot : slots_) {
    // The exchange clears the mark on every slot, so this must run before the present frame sets
    // it again.
    if (!std::exchange(slot.seen, false) && slot.tracking_id != no_tracking_id) slot = {};
  }
}

void tracking_slots::keep_recognised(std::span<const preview_face> faces, int& budget) {
  for (size_t j = 0; j < faces.size() && budget > 0; ++j) {
    if (tracking_slot* slot = find(faces[j].tracking_id)) {
      slot->seen = true;
      // Costs budget but does not enter the batch.
      if (slot->is_recognised()) --budget;
    }
  }
}

void tracking_slots::choose_pending(std::span<const preview_face> faces, int& budget,
                                    face_batch& batch) {
  bool is_last_waiting = false;
  for (int j = 0; j < std::ssize(faces); ++j) {
    if (budget == 0) return;
    const tracking_slot* slot = find(faces[j].tracking_id);
    if (!slot || slot->is_recognised()) continue;
    // Ends up describing the last pending face. With A at 5 attempts and B at 2, only B is chosen;
    // once B has 5 too, neither is, and both return to 0 for the next frame.
    is_last_waiting = slot->attempts == max_attempts;
    if (is_last_waiting) continue;
    batch.push_back(j);
    --budget;
  }
  if (!is_last_waiting) return;
  for (const preview_face& face : faces) {
    if (tracking_slot* slot = find(face.tracking_id)) slot->attempts = 0;
  }
}

// Has to follow choose_pending, which would otherwise find the slots made here and list their
// faces twice.
void tracking_slots::choose_new(std::span<const preview_face> faces, int budget,
                                face_batch& batch) {
  for (int j = 0; j < std::ssize(faces) && budget > 0; ++j) {
    if (find(faces[j].tracking_id)) continue;
    tracking_slot* slot = find(no_tracking_id);
    if (!slot) return;
    slot->tracking_id = faces[j].tracking_id;
    slot->seen = true;
    batch.push_back(j);
    --budget;
  }
}

}  // namespace kob::face_recognition
