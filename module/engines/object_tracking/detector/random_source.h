#pragma once

#include <cstdint>

namespace kob::object_tracking {

// A xorshift generator. Each detector has its own, so that a run repeats whatever else the process
// draws.
class random_source {
 public:
  // A draw of 0 to 32767, modulo `range`.
  int below(int range) {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<int>(state_ >> 17) % range;
  }

 private:
  uint32_t state_ = 0x9E3779B9;
};

}  // namespace kob::object_tracking
