// What the panorama engines answer among themselves. Only the engine classes speak kob_err.
#pragma once

#include "kob/types.h"

namespace kob::panorama {

// A count or one of the codes below. The GPU runtime's own failures travel in it unchanged.
using pano_status = int32_t;

namespace status {
enum : pano_status {
  ok = 0,
  general = -1,
  not_supported = -2,
  missing_argument = -3,
  invalid_argument = -4,
  cancelled = -5,
  out_of_bound = -6,
  wrong_state = -7,
  no_memory = -8,
  slot_busy = -101,
  awaiting_synthesis = -102,
  slots_full = -103,
  unmatched = -105,  // the frame matches the last one nowhere; the capture goes on without it
  nothing_to_synthesise = -113,
  core_not_initialised = -201,
};
}  // namespace status

constexpr kob_err panorama_status_to_error(pano_status code) {
  switch (code) {
    case status::ok: return kob_success;
    case status::not_supported: return kob_err_not_supported;
    case status::missing_argument:
    case status::invalid_argument: return kob_err_invalid_argument;
    case status::out_of_bound:
    case status::slots_full:
    case status::unmatched: return kob_err_out_of_bound;
    case status::cancelled:
    case status::wrong_state:
    case status::slot_busy:
    case status::awaiting_synthesis:
    case status::core_not_initialised: return kob_err_invalid_status;
    case status::no_memory: return kob_err_nomem;
    default: return kob_err_general;
  }
}

}  // namespace kob::panorama
