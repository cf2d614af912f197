/**
 * @file
 * Version records and their comparison. This library's interface is version 1.0.1-0.
 *
 * @code
 * const kob_version wanted = {1, 0, 1, 0, "my application"};
 * const kob_version offered = {1, 0, 1, 7, "a later revision"};
 * if (kob_version_is_matching(&wanted, &offered)) puts(offered.description);
 * @endcode
 */
#ifndef KOB_VERSION_H
#define KOB_VERSION_H

#include "kob/types.h"

KOB_BEGIN_DECLS

typedef struct kob_version {
  uint16_t major;
  uint16_t minor;
  uint16_t patch;
  uint16_t revision;
  const char* description; /**< Static text; it is pointed at, never copied. */
} kob_version;

/** One element of a caller's list of versions. */
typedef struct kob_version_variety_entry {
  const kob_version* version;
  uint32_t user_data; /**< The caller's own; never read. */
} kob_version_variety_entry;

/** 1, 0 or -1 as `a` is above, at or below `b` by major and minor. NULL is below every version. */
KOB_API int32_t kob_version_compare(const kob_version* a, const kob_version* b);

/** Whether major, minor and patch are equal. NULL matches nothing. */
KOB_API kob_bool kob_version_is_matching(const kob_version* a, const kob_version* b);

/** The first entry that matches `version`, or NULL. */
KOB_API const kob_version_variety_entry* kob_version_variety_get_matching(
    const kob_version* version, const kob_version_variety_entry* entries, int32_t count);

/** The earliest of the greatest entries by kob_version_compare(), or NULL for an empty list. */
KOB_API const kob_version_variety_entry* kob_version_variety_get_latest(
    const kob_version_variety_entry* entries, int32_t count);

/** The matching entry when there is one, else the latest. */
KOB_API const kob_version_variety_entry* kob_version_variety_get_matching_or_latest(
    const kob_version* version, const kob_version_variety_entry* entries, int32_t count);

KOB_END_DECLS

#endif
