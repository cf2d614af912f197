// Every kernel goes through the context's one task and queue. A refused enqueue is left for the
// stage to log, as each words it differently.
#pragma once

#include "module/engines/skin_smoothing/gpu/context.h"
#include "module/engines/skin_smoothing/gpu/status.h"
#include "module/gpk/arguments.h"

namespace kob::skin_smoothing {

// Makes `kernel` the task's only one. Arguments that are not given stay as they were.
int load_task(gpk_context_t& context, QdKernel& kernel, const thread_space_t& space,
              const auto&... arguments) {
  KOB_TRY_QD(gpk::bind(kernel, space.threads, arguments...));
  KOB_TRY_QD(context.pTaskSmoother->Reset());
  KOB_TRY_QD(context.pTaskSmoother->AddKernel(&kernel));
  return QD_SUCCESS;
}

inline QdStatus enqueue_task(gpk_context_t& context, const thread_space_t& space,
                             gpk::event& done) {
  return context.pQueue->Enqueue(context.pTaskSmoother.get(), done.from(*context.pQueue),
                                 space.grid.get());
}

inline int wait_for(const gpk::event& done) {
  KOB_TRY_QD(done->Wait(QD_WAIT_FOREVER));
  return QD_SUCCESS;
}

}  // namespace kob::skin_smoothing
