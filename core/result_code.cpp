/*
 * Maps a result code to its enumerator's spelling as a string literal, which the caller must not
 * free, and gives "kob_err_unknown" rather than null for a value outside the list.
 */
#include "kob/types.h"

const char* kob_err_to_string(kob_err code) {
  switch (code) {
    case kob_success: return "kob_success";
    case kob_err_general: return "kob_err_general";
    case kob_err_not_supported: return "kob_err_not_supported";
    case kob_err_invalid_argument: return "kob_err_invalid_argument";
    case kob_err_out_of_bound: return "kob_err_out_of_bound";
    case kob_err_interrupted: return "kob_err_interrupted";
    case kob_err_invalid_status: return "kob_err_invalid_status";
    case kob_err_nomem: return "kob_err_nomem";
    case kob_err_database_full: return "kob_err_database_full";
    default: return "kob_err_unknown";
  }
}
