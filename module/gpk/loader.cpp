#include "module/gpk/loader.h"

#include "core/failure.h"
#include "kob/platform.h"

using namespace kob;

namespace {

template <typename Entry>
void resolve(void* library, const char* name, Entry*& entry) {
  entry = reinterpret_cast<Entry*>(kob_platform_dlsym(library, name));
}

bool open_runtime(kob_gpk_module& runtime) {
  runtime.library_handle = kob_platform_dlopen(kob_gpk_library_name());
  if (runtime.library_handle == nullptr) {
    kob_log_error("KOB: Tried to load (%s), but failed", kob_gpk_library_name());
    return false;
  }
  resolve(runtime.library_handle, "CreateQdDevice", runtime.create_device);
  resolve(runtime.library_handle, "DestroyQdDevice", runtime.destroy_device);
  if (runtime.create_device == nullptr || runtime.destroy_device == nullptr) {
    kob_log_error("KOB : Failed in creating qd device");
    return false;
  }
  return true;
}

}  // namespace

const char* kob_gpk_library_name() { return "tulvix32.dll"; }

kob_err kob_gpk_load(kob_gpk_module* module) {
  KOB_CHECK_ARG(module != nullptr);
  if (open_runtime(*module)) return kob_success;
  KOB_LOG_FAILURE(kob_err_not_supported, "");
  kob_gpk_unload(module);
  return kob_err_not_supported;
}

void kob_gpk_unload(kob_gpk_module* module) {
  if (module == nullptr) return;
  kob_platform_dlclose(module->library_handle);
  *module = {};
}
