/**
 * @file
 * Result codes, truth values and the markers that every other header uses.
 *
 * Functions answer with a kob_err, or with a count that is a kob_err when negative. No function
 * throws. The library starts no threads and reads neither files nor the environment; a handle
 * serves one thread at a time, and different handles are independent.
 *
 * @code
 * kob_err err = kob_image_hflip(NULL);
 * if (err < 0) puts(kob_err_to_string(err));
 * @endcode
 */
#ifndef KOB_TYPES_H
#define KOB_TYPES_H

#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32) && defined(KOB_BUILDING_LIBRARY)
#define KOB_API __declspec(dllexport)
#elif defined(__GNUC__) && !defined(_WIN32)
#define KOB_API __attribute__((visibility("default")))
#else
#define KOB_API
#endif

/* clang-format off */
#ifdef __cplusplus
#define KOB_BEGIN_DECLS extern "C" {
#define KOB_END_DECLS }
#else
#define KOB_BEGIN_DECLS
#define KOB_END_DECLS
#endif
/* clang-format on */

KOB_BEGIN_DECLS

/**
 * The outcome of a call: 0 for success, negative for failure. One more code has no name: -9, for an
 * id that no registered face, person or tracked object has.
 */
typedef int32_t kob_err;
enum {
  kob_success = 0,
  kob_err_general = -1,          /**< An internal condition did not hold. */
  kob_err_not_supported = -2,    /**< A format, version or acceleration that is not offered. */
  kob_err_invalid_argument = -3, /**< A NULL pointer, a value out of range, an unsound image. */
  kob_err_out_of_bound = -4,     /**< More than the library can hold. */
  kob_err_interrupted = -5,      /**< The work was cancelled. */
  kob_err_invalid_status = -6,   /**< The call does not fit the present state. */
  kob_err_nomem = -7,            /**< Memory ran out. */
  kob_err_database_full = -8     /**< The face database has no room left. */
};

typedef int32_t kob_bool;
enum { kob_false = 0, kob_true = 1 };

/** The name of a code as static text, or "kob_err_unknown". Never NULL. */
KOB_API const char* kob_err_to_string(kob_err code);

KOB_END_DECLS

#endif
