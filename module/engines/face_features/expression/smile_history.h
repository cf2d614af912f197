#pragma once

#include <array>
#include <cstdint>

namespace kob::face_features {

// Remembers for how long each tracked face of a preview stream has been smiling.
class smile_history {
 public:
  // Notes whether a face smiles in this frame, and tells whether it has done so for long enough.
  // The tracking id is positive.
  bool update(int32_t tracking_id, bool smiles);

 private:
  struct entry {
    int32_t tracking_id;  // 0 while the entry is free
    int32_t smiling_frames;
    uint64_t last_seen;
  };

  entry& lookup(int32_t tracking_id);

  std::array<entry, 30> entries_{};
  uint64_t clock_ = 0;  // counts the updates
};

}  // namespace kob::face_features
