// Loads the library by its full path, from a folder that is on no search path, and sees whether a
// GPU engine then finds the runtime. The runtime stays loaded even without an OpenCL device.
#include "kob/skin_smoothing.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace {

#ifdef _WIN32
auto load(const char* path) { return LoadLibraryA(path); }
void* find(HMODULE library, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(library, name));
}
bool is_loaded(const char* name) { return GetModuleHandleA(name) != nullptr; }
#else
auto load(const char* path) { return dlopen(path, RTLD_NOW); }
void* find(void* library, const char* name) { return dlsym(library, name); }
bool is_loaded(const char* name) { return dlopen(name, RTLD_NOW | RTLD_NOLOAD) != nullptr; }
#endif

}  // namespace

#define ENTRY(name) reinterpret_cast<decltype(&(name))>(find(library, #name))

int main(int argc, char** argv) {
  const auto library = argc == 2 ? load(argv[1]) : nullptr;
  if (library == nullptr) return 2;

  kob_config config;
  ENTRY(kob_skin_smoothing_get_default_config)(&config);
  config.acceleration.enable_gpu = kob_true;
  kob_skin_smoothing* smoother = nullptr;
  ENTRY(kob_skin_smoothing_create)(&config, &smoother);
  ENTRY(kob_skin_smoothing_destroy)(smoother);
  return is_loaded("tulvix32.dll") ? 0 : 1;
}
