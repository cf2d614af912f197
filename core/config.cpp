/*
 * Holds the configuration checks shared by the create functions, and hands a configuration's log
 * callbacks to the logger.
 */
#include "core/config.h"

namespace kob {

kob_err copy_config(const kob_config& config, kob_config* out) {
  if (!out) return kob_err_invalid_argument;
  *out = config;
  return kob_success;
}

bool is_version_supported(const kob_config& config) {
  constexpr kob_version interface_version = make_default_config("").version;
  return kob_version_is_matching(&config.version, &interface_version) == kob_true;
}

bool is_acceleration_supported(const kob_config& config) {
  // A support flag matters only when its acceleration is requested; a request without support
  // fails the check.
  return (config.acceleration.enable_gpu != kob_true || config.gpu_supported != 0) &&
         (config.acceleration.enable_oqu != kob_true || config.oqu_supported != 0);
}

}  // namespace kob

kob_err kob_log_set_externals_from_config(const kob_config* config) {
  if (!config) return kob_err_invalid_argument;
  // A null callback is skipped, not installed, so a configuration that sets only error leaves the
  // other three alone.
  if (config->log.debug) kob_log_set_external_debug(config->log.debug);
  if (config->log.error) kob_log_set_external_error(config->log.error);
  if (config->log.info) kob_log_set_external_info(config->log.info);
  if (config->log.warning) kob_log_set_external_warning(config->log.warning);
  return kob_success;
}
