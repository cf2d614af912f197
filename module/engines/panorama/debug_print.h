#pragma once

namespace kob::panorama {

// Logs an engine's progress at debug level, as "[function:line] text".
void panorama_debug_print(const char* function_name, int line, const char* format, ...);

}  // namespace kob::panorama

#define PANO_DEBUG(function_name, ...) \
  ::kob::panorama::panorama_debug_print(function_name, __LINE__, __VA_ARGS__)
