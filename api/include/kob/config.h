/**
 * @file
 * The configuration that every family's create takes.
 *
 * Start from `kob_<family>_get_default_config`, or pass NULL for that default. A create reads the
 * record only during the call. It answers kob_err_not_supported when the version is not 1.0.1
 * (face detection and object tracking do not look), or when an acceleration is requested that the
 * record does not offer. On any failure it stores NULL as the handle.
 *
 * A handle begins with a copy of the version and some read-only values. The rest is private, so a
 * copy of the public record is not a handle.
 *
 * @code
 * kob_config config = {{1, 0, 1, 0, "my application"}};
 * config.log.error = vprintf;
 * kob_log_set_externals_from_config(&config);
 * @endcode
 */
#ifndef KOB_CONFIG_H
#define KOB_CONFIG_H

#include "kob/log.h"
#include "kob/version.h"

KOB_BEGIN_DECLS

typedef struct kob_config {
  kob_version version;   /**< The interface version the caller was built against. */
  int32_t gpu_supported; /**< 1 when the family has a GPU path. */
  int32_t oqu_supported; /**< 1 when it has a path on an image-processing unit; none has. */
  struct {
    kob_bool enable_gpu;
    kob_bool enable_oqu;
  } acceleration; /**< What the caller asks for. */
  int32_t reserved0[2];
  struct {
    kob_log_callback debug;
    kob_log_callback error;
    kob_log_callback warning;
    kob_log_callback info;
  } log; /**< Installed for the whole process by a create; NULL keeps the installed one. */
  int32_t reserved1;
} kob_config;

/**
 * Installs the configuration's callbacks that are not NULL.
 * @return kob_success, or kob_err_invalid_argument for NULL.
 */
KOB_API kob_err kob_log_set_externals_from_config(const kob_config* config);

KOB_END_DECLS

#endif
