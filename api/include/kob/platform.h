/**
 * @file
 * Thin shims over the operating system that behave alike on every platform.
 *
 * @code
 * char name[32] = {0};
 * kob_platform_snprintf(name, sizeof name - 1, "shot-%d.raw", (int)kob_time(NULL));
 * kob_platform_log_info(name);
 * @endcode
 */
#ifndef KOB_PLATFORM_H
#define KOB_PLATFORM_H

#include <stdarg.h>
#include <stdio.h>

#include "kob/types.h"

KOB_BEGIN_DECLS

/** Seconds since 1970-01-01 00:00 UTC, also stored in `out` unless that is NULL. */
KOB_API int64_t kob_time(int64_t* out);

/** Suspends the calling thread. */
KOB_API void kob_platform_sleep(uint32_t milliseconds);

/** Loads a shared library. @return Its handle, or NULL. */
KOB_API void* kob_platform_dlopen(const char* file_name);

/** @return The address of an exported symbol, or NULL. */
KOB_API void* kob_platform_dlsym(void* handle, const char* name);

/** Unloads a shared library. NULL does nothing. */
KOB_API void kob_platform_dlclose(void* handle);

/**
 * Opens a file as fopen does and stores the stream, or NULL, in `out`.
 * @return kob_success; kob_err_general when the file did not open; kob_err_invalid_argument for a
 *         NULL argument, leaving `out` as it was.
 */
KOB_API int32_t kob_platform_fopen(FILE** out, const char* file_name, const char* mode);

/**
 * Formats at most `count` bytes into `buffer`. Unlike snprintf, a text of `count` characters or
 * more fills the buffer and leaves it **without a terminating zero**.
 * @return The text's length, or -1 when it was cut. A NULL buffer with `count` 0 only measures.
 * @{
 */
KOB_API int32_t kob_platform_snprintf(char* buffer, int32_t count, const char* format, ...);
KOB_API int32_t kob_platform_vsnprintf(char* buffer, int32_t count, const char* format,
                                       va_list args);
/** @} */

/**
 * Print a line and a newline to standard output, whether or not logging is on.
 * @return The characters printed; negative on an output error or for NULL.
 * @{
 */
KOB_API int32_t kob_platform_log_debug(const char* line);
KOB_API int32_t kob_platform_log_info(const char* line);
KOB_API int32_t kob_platform_log_warning(const char* line);
KOB_API int32_t kob_platform_log_error(const char* line);
/** @} */

/** Replaces a file's content with `size` bytes. Failures are not reported. */
KOB_API void kob_platform_log_dump(const char* file_name, const void* data, int32_t size);

/** Does nothing. */
KOB_API void kob_android_property_get(void);

KOB_END_DECLS

#endif
