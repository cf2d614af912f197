/*
 * Wraps sleeping, shared libraries, wall-clock time and file output, with separate Windows and
 * POSIX versions of the first two. A handle from kob_platform_dlopen() goes to
 * kob_platform_dlsym() for lookups and to kob_platform_dlclose() at the end. These three accept
 * null, so a failed load can be passed along without a check.
 */
#include "kob/platform.h"

#include <cerrno>
#include <cstdio>
#include <ctime>

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#ifdef _WIN32

void kob_platform_sleep(uint32_t milliseconds) { Sleep(milliseconds); }

void* kob_platform_dlopen(const char* file_name) {
  return file_name != nullptr ? LoadLibraryA(file_name) : nullptr;
}

void* kob_platform_dlsym(void* handle, const char* name) {
  if (handle == nullptr || name == nullptr) return nullptr;
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle), name));
}

void kob_platform_dlclose(void* handle) {
  if (handle != nullptr) FreeLibrary(static_cast<HMODULE>(handle));
}

#else

void kob_platform_sleep(uint32_t milliseconds) {
  // 1500 ms becomes 1 s and 500'000'000 ns; nanosleep rejects a nanosecond part of 10^9 or more.
  timespec left = {static_cast<time_t>(milliseconds / 1000),
                   static_cast<long>(milliseconds % 1000) * 1'000'000};
  // A signal ends nanosleep early with EINTR and leaves the remaining time in left, so the next
  // round sleeps just for the rest.
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {}
}

void* kob_platform_dlopen(const char* file_name) {
  // RTLD_NOW makes a library with unresolved symbols fail here rather than at a later call.
  return file_name != nullptr ? dlopen(file_name, RTLD_NOW | RTLD_LOCAL) : nullptr;
}

void* kob_platform_dlsym(void* handle, const char* name) {
  return handle != nullptr && name != nullptr ? dlsym(handle, name) : nullptr;
}

void kob_platform_dlclose(void* handle) {
  if (handle != nullptr) dlclose(handle);
}

#endif

int64_t kob_time(int64_t* out) {
  const int64_t now = std::time(nullptr);
  if (out != nullptr) *out = now;
  return now;
}

int32_t kob_platform_fopen(FILE** out, const char* file_name, const char* mode) {
  if (out == nullptr || file_name == nullptr || mode == nullptr) return kob_err_invalid_argument;
  *out = std::fopen(file_name, mode);
  return *out != nullptr ? kob_success : kob_err_general;
}

void kob_platform_log_dump(const char* file_name, const void* data, int32_t size) {
  FILE* file = nullptr;
  if (kob_platform_fopen(&file, file_name, "wb") != kob_success) return;
  // Null data or a size of 0 still creates the file, but leaves it empty.
  if (data != nullptr && size > 0) std::fwrite(data, size, 1, file);
  std::fclose(file);
}

void kob_android_property_get() {}
