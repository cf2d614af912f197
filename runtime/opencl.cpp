/*
 * Loads the system's OpenCL library, resolves its entry points and maps OpenCL's error codes to
 * the runtime's failures.
 */
#include "runtime/opencl.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace kob::runtime {
namespace {

#ifdef _WIN32
// The flag limits the search to the system directory, leaving out the application's own and the
// PATH.
void* open_library() { return LoadLibraryExA("OpenCL.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32); }
void* find_symbol(void* library, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}
#else
void* open_library() { return dlopen("libOpenCL.so.1", RTLD_NOW | RTLD_LOCAL); }
void* find_symbol(void* library, const char* name) { return dlsym(library, name); }
#endif

}  // namespace

// A missing library and a missing symbol fail alike.
void* opencl_api::find(const char* name) const {
  void* entry = library != nullptr ? find_symbol(library, name) : nullptr;
  require(entry != nullptr, QD_NO_DEVICE);
  return entry;
}

const opencl_api& cl() {
  // If an entry is missing, the initialiser throws and the static stays unset, so the next call
  // tries again.
  static const opencl_api api{open_library()};  // never closed: drivers keep threads of their own
  return api;
}

void check(cl_int result) {
  switch (result) {
    case CL_SUCCESS: return;
    case CL_OUT_OF_HOST_MEMORY:
    case CL_MEM_OBJECT_ALLOCATION_FAILURE:
    case CL_INVALID_BUFFER_SIZE: throw failure{QD_OUT_OF_MEMORY};
    case CL_INVALID_KERNEL_NAME: throw failure{QD_INVALID_ARGUMENT};
    default: throw failure{QD_FAILURE};
  }
}

}  // namespace kob::runtime
