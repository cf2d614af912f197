/*
 * Formats text into buffers of a fixed size and prints finished log lines to standard output.
 * Unlike the standard function, the formatter lets a text of exactly count characters fit, without
 * a terminator. The log functions for the four levels share one printf call.
 */
#include <cstdio>
#include <cstring>

#include "core/buffer.h"
#include "kob/platform.h"

int32_t kob_platform_vsnprintf(char* buffer, int32_t count, const char* format, va_list args) {
  if (format == nullptr || count < 0 || (buffer == nullptr && count != 0)) return -1;

  va_list first_try;
  // A va_list is spent after one pass, and the text may have to be formatted twice.
  va_copy(first_try, args);
  const int length = std::vsnprintf(buffer, count, format, first_try);
  va_end(first_try);
  // A null buffer has a count of 0 here and just measures the text. A negative length, an encoding
  // error, leaves here too.
  if (length < count || buffer == nullptr) return length;

  // The standard function spent the last byte on a terminator; here it holds a character.
  kob::buffer<char> text;
  if (!text.allocate(static_cast<size_t>(count) + 1)) return -1;
  std::vsnprintf(text.data(), text.size(), format, args);
  std::memcpy(buffer, text.data(), count);
  // With a count of 4, "abcd" fills the buffer and gives 4, while "abcde" leaves "abcd" there and
  // gives -1.
  return length == count ? count : -1;
}

int32_t kob_platform_snprintf(char* buffer, int32_t count, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int32_t length = kob_platform_vsnprintf(buffer, count, format, args);
  va_end(args);
  return length;
}

int32_t kob_platform_log_debug(const char* line) {
  return line != nullptr ? std::printf("%s\n", line) : -1;
}

int32_t kob_platform_log_info(const char* line) { return kob_platform_log_debug(line); }
int32_t kob_platform_log_warning(const char* line) { return kob_platform_log_debug(line); }
int32_t kob_platform_log_error(const char* line) { return kob_platform_log_debug(line); }
