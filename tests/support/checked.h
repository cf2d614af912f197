#pragma once

#include <stdexcept>

#include "kob/types.h"

namespace kob::test {

// Passes a result on, and throws when it is a failure: no refused call is timed or scored.
inline int32_t checked(int32_t result) {
  if (result < 0) throw std::runtime_error(kob_err_to_string(result));
  return result;
}

}  // namespace kob::test
