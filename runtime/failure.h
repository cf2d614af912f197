// Inside the runtime a failure is an exception; at its boundary it becomes a status.
#pragma once

#include <new>

#include "module/gpk/qd_runtime.h"

namespace kob::runtime {

struct failure {
  QdStatus status;
};

inline void require(bool condition, QdStatus otherwise = QD_INVALID_ARGUMENT) {
  if (!condition) throw failure{otherwise};
}

QdStatus status_of(auto operation) noexcept {
  try {
    operation();
    return QD_SUCCESS;
  } catch (const failure& failed) {
    return failed.status;
  } catch (const std::bad_alloc&) {
    return QD_OUT_OF_MEMORY;
  } catch (...) {
    return QD_FAILURE;
  }
}

}  // namespace kob::runtime
