/*
 * Formats a message into a fixed buffer and logs it with its origin. The buffer's last byte stays
 * zero, and longer text is cut.
 */
#include "module/engines/panorama/debug_print.h"

#include <array>

#include "kob/log.h"
#include "kob/platform.h"

namespace kob::panorama {

void panorama_debug_print(const char* function_name, int line, const char* format, ...) {
  std::array<char, 1024> text{};
  va_list args;
  va_start(args, format);
  kob_platform_vsnprintf(text.data(), text.size() - 1, format, args);
  va_end(args);
  kob_log_debug("[%s:%d] %s\n", function_name, line, text.data());
}

}  // namespace kob::panorama
