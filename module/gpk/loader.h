// Loads the GPU runtime by name, so that the library runs where there is none.
#pragma once

#include "kob/types.h"
#include "module/gpk/qd_runtime.h"

// All NULL, or all set.
struct kob_gpk_module {
  void* library_handle;
  QdCreateEntry* create_device;
  QdDestroyEntry* destroy_device;
};

const char* kob_gpk_library_name();

// Takes a reference on the runtime. kob_err_not_supported, and an empty record, without one.
kob_err kob_gpk_load(kob_gpk_module* module);

// Gives the reference back and empties the record. NULL does nothing.
void kob_gpk_unload(kob_gpk_module* module);
