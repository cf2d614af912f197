// The rules that every family's create applies to its configuration.
#pragma once

#include "kob/config.h"

namespace kob {

enum class gpu_path { absent, offered };

// `description` is static text.
constexpr kob_config make_default_config(const char* description, gpu_path gpu = gpu_path::absent) {
  return {.version = {1, 0, 1, 0, description}, .gpu_supported = gpu == gpu_path::offered};
}

// The body of a `get_default_config`.
kob_err copy_config(const kob_config& config, kob_config* out);

// Whether the caller was built against this interface.
bool is_version_supported(const kob_config& config);

// Whether the configuration offers each acceleration that it asks for.
bool is_acceleration_supported(const kob_config& config);

inline bool is_config_supported(const kob_config& config) {
  return is_version_supported(config) && is_acceleration_supported(config);
}

}  // namespace kob
