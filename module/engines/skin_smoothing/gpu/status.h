// The stages and the context's operations answer 0 or a negative status: the runtime's, a result
// code, or out_of_memory.
#pragma once

#include "core/failure.h"
#include "module/gpk/qd_runtime.h"

namespace kob::skin_smoothing {

inline constexpr int out_of_memory = -1;

// How the log lines name this engine.
inline constexpr const char* gpk_source = "module/engines/skin_smoothing/src/gpk_skinsmoother";

// Passes a status through, and logs a failure. The text may have a %d for the status.
inline int logged(int status, const char* failure_text) {
  if (status < 0) kob_log_error(failure_text, status);
  return status;
}

constexpr kob_err result_code_of(int status) {
  switch (status) {
    case QD_SUCCESS: return kob_success;
    case out_of_memory:
    case kob_err_nomem:
    case QD_OUT_OF_MEMORY: return kob_err_nomem;
    default: return kob_err_general;
  }
}

}  // namespace kob::skin_smoothing

// Logs and returns the status of a runtime call that failed.
#define KOB_TRY_QD(call)                                                                      \
  do {                                                                                        \
    if (const QdStatus qd_status = (call); qd_status != QD_SUCCESS) {                         \
      kob_log_error("Invalid QD call at %s:%d. Error %d: ", gpk_source, __LINE__, qd_status); \
      return qd_status;                                                                       \
    }                                                                                         \
  } while (false)

// Logs and returns out_of_memory unless the allocation succeeded.
#define KOB_TRY_MEMORY(allocated)                                                   \
  do {                                                                              \
    if (!(allocated)) {                                                             \
      kob_log_error("Failed to allocate memory in %s:%d.\n", gpk_source, __LINE__); \
      return out_of_memory;                                                         \
    }                                                                               \
  } while (false)
