#include "module/engines/face_features/expression/smile_history.h"

#include <algorithm>

namespace kob::face_features {
namespace {

constexpr int32_t frames_for_a_smile = 4;

}  // namespace

bool smile_history::update(int32_t tracking_id, bool smiles) {
  entry& face = lookup(tracking_id);
  face.smiling_frames = smiles ? std::min(face.smiling_frames + 1, frames_for_a_smile) : 0;
  face.last_seen = ++clock_;
  return face.smiling_frames == frames_for_a_smile;
}

// A new face takes the entry that was seen longest ago. Free entries were never seen, so they go
// first.
smile_history::entry& smile_history::lookup(int32_t tracking_id) {
  const auto known = std::ranges::find(entries_, tracking_id, &entry::tracking_id);
  if (known != entries_.end()) return *known;
  entry& oldest = *std::ranges::min_element(entries_, {}, &entry::last_seen);
  oldest = {.tracking_id = tracking_id};
  return oldest;
}

}  // namespace kob::face_features
