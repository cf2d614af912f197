/**
 * @file
 * The process-wide log. Every failure is written to it at error level, where it is detected and
 * again by each caller that passes it on:
 *
 *     KOB_EXCEPTION(<code>) <context> @ <function>():<line>
 *
 * Logging is off until kob_log_enable(). A level with a callback hands it the format and the
 * arguments; a level without one prints to standard output after "D] ", "I] ", "W] " or "E] ",
 * cut to 1020 characters. A callback runs on the thread that logs.
 *
 * @code
 * kob_log_set_external_error(vprintf);
 * kob_log_enable();
 * kob_log_error("frame %d was dropped\n", 7);
 * @endcode
 */
#ifndef KOB_LOG_H
#define KOB_LOG_H

#include <stdarg.h>

#include "kob/types.h"

KOB_BEGIN_DECLS

/** Receives a message unformatted, without level prefix or newline. */
typedef int32_t (*kob_log_callback)(const char* format, va_list args);

KOB_API void kob_log_enable(void);
KOB_API void kob_log_disable(void);

/**
 * Write one message, printf style.
 * @return 0 while logging is off; else the callback's result, or the characters printed.
 * @{
 */
KOB_API int32_t kob_log_debug(const char* format, ...);
KOB_API int32_t kob_log_info(const char* format, ...);
KOB_API int32_t kob_log_warning(const char* format, ...);
KOB_API int32_t kob_log_error(const char* format, ...);
/** @} */

/**
 * Replace a level's callback for the whole process. NULL returns the level to standard output.
 * @{
 */
KOB_API void kob_log_set_external_debug(kob_log_callback callback);
KOB_API void kob_log_set_external_info(kob_log_callback callback);
KOB_API void kob_log_set_external_warning(kob_log_callback callback);
KOB_API void kob_log_set_external_error(kob_log_callback callback);
/** @} */

/** While logging is on, writes `size` bytes to "<id>-<size>.raw" in the current directory. */
KOB_API void kob_log_dump(int32_t id, const void* data, int32_t size);

/** Does nothing. */
KOB_API void kob_log_print_library_information(void);

KOB_END_DECLS

#endif
