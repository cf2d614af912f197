// The GPU core's own lines for a runtime call that failed. Each function passes the status on.
#pragma once

#include <cstdio>

#include "kob/log.h"
#include "module/gpk/qd_runtime.h"

namespace kob::panorama {

// To the error log. The format may go on to show the status after the values.
inline QdStatus logged(QdStatus status, const char* format, auto... values) {
  if (status != QD_SUCCESS) kob_log_error(format, values..., status);
  return status;
}

// To standard error, whether or not logging is on.
inline QdStatus reported(QdStatus status, const char* text) {
  if (status != QD_SUCCESS) std::perror(text);
  return status;
}

}  // namespace kob::panorama
