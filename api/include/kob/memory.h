/**
 * @file
 * The allocator behind all of the library's memory, and bounded copies. A block is released by the
 * pair of functions that made it: plain blocks by kob_free(), aligned ones by kob_free_aligned().
 *
 * @code
 * void* row = kob_malloc_aligned(1920, 64);
 * kob_free_aligned(row);
 * @endcode
 */
#ifndef KOB_MEMORY_H
#define KOB_MEMORY_H

#include "kob/types.h"

KOB_BEGIN_DECLS

/** The C runtime's malloc, calloc, realloc and free. @{ */
KOB_API void* kob_malloc(size_t size);
KOB_API void* kob_calloc(size_t count, size_t size);
KOB_API void* kob_realloc(void* pointer, size_t size);
KOB_API void kob_free(void* pointer);
/** @} */

/**
 * A block at a multiple of `alignment`, a power of two from 1 to 32768.
 * @return NULL for any other alignment, for a size that overflows, and when memory ran out.
 */
KOB_API void* kob_malloc_aligned(size_t size, size_t alignment);

/** As kob_malloc_aligned(), for `count` × `size` zeroed bytes. */
KOB_API void* kob_calloc_aligned(size_t count, size_t size, size_t alignment);

/** Releases an aligned block. NULL does nothing. */
KOB_API void kob_free_aligned(void* pointer);

/** Whether an address or integer is a multiple of the power of two `alignment`. */
KOB_API kob_bool kob_is_aligned(uintptr_t value, size_t alignment);

/**
 * Copies `count` bytes. When they do not fit, or `source` is NULL, zeroes the destination instead.
 * A `count` of 0 or a NULL destination does nothing.
 * @return `destination`.
 */
KOB_API void* kob_memcpy_s(void* destination, size_t destination_size, const void* source,
                           size_t count);

/**
 * Copies up to `count` characters and a terminating zero. When they do not fit, or `source` is
 * NULL, the destination becomes empty; a `count` of `(size_t)-1` cuts the text to fit instead.
 * @return `destination`.
 */
KOB_API char* kob_strncpy_s(char* destination, size_t destination_size, const char* source,
                            size_t count);

KOB_END_DECLS

#endif
