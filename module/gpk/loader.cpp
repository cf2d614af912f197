#include "module/gpk/loader.h"

#include "core/failure.h"
#include "kob/platform.h"

#ifdef _WIN32
#include <windows.h>

#include <cwchar>
#include <iterator>
#endif

using namespace kob;

namespace {

#ifdef _WIN32

// NULL unless the file lies in this library's own folder.
HMODULE load_from_own_folder(const char* file_name) {
  static constexpr char in_this_library = 0;
  constexpr DWORD by_address =
      GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT;
  HMODULE self = nullptr;
  if (!GetModuleHandleExA(by_address, &in_this_library, &self)) return nullptr;

  wchar_t path[4 * MAX_PATH];  // wide, as the folder's name need not fit the code page
  if (const DWORD length = GetModuleFileNameW(self, path, std::size(path));
      length == 0 || length == std::size(path)) {
    return nullptr;
  }
  wchar_t* separator = std::wcsrchr(path, L'\\');
  if (separator == nullptr) return nullptr;
  const int room = static_cast<int>(std::end(path) - (separator + 1));
  if (MultiByteToWideChar(CP_ACP, 0, file_name, -1, separator + 1, room) == 0) return nullptr;
  return LoadLibraryW(path);
}

// Windows looks for a bare name beside the program, not beside the library that asks; but before
// all else it takes a library of that name that is loaded already.
void* open_library(const char* file_name) {
  const HMODULE neighbour = load_from_own_folder(file_name);
  void* library = kob_platform_dlopen(file_name);
  kob_platform_dlclose(neighbour);
  return library;
}

#else

// The library's run path names its own folder.
void* open_library(const char* file_name) { return kob_platform_dlopen(file_name); }

#endif

template <typename Entry>
void resolve(void* library, const char* name, Entry*& entry) {
  entry = reinterpret_cast<Entry*>(kob_platform_dlsym(library, name));
}

bool open_runtime(kob_gpk_module& runtime) {
  runtime.library_handle = open_library(kob_gpk_library_name());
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
