/*
 * Passes log messages through one process-wide switch and hands them to the callback set for their
 * level or, without one, to the platform's debug output. The four variadic entry points differ
 * only in the log_level object they give to the shared write path. Until kob_log_enable() is
 * called nothing is logged or dumped, since the switch starts out false. The switch and the
 * callbacks are atomics, so they may change while other threads log.
 */
#include "kob/log.h"

#include <array>
#include <atomic>
#include <cstdio>

#include "kob/platform.h"

namespace {

constexpr int line_size = 1024;

constinit std::atomic<bool> logging_enabled = false;

class log_level {
 public:
  constexpr explicit log_level(char letter) : letter_(letter) {}

  void set_callback(kob_log_callback callback) { callback_ = callback; }

  int32_t write(const char* format, va_list args) const {
    if (!logging_enabled || format == nullptr) return 0;
    // Reads the atomic once, so that a callback cleared by another thread between the test and the
    // call cannot become a call through null. The callback gets the bare format and arguments,
    // without the level letter.
    if (const kob_log_callback callback = callback_) return callback(format, args);

    constexpr int prefix_size = 3;
    std::array<char, line_size> line = {letter_, ']', ' '};
    // The prefix leaves 1024 - 3 = 1021 bytes, terminator included, so a longer message is cut to
    // 1020 characters.
    std::vsnprintf(line.data() + prefix_size, line_size - prefix_size, format, args);
    return kob_platform_log_debug(line.data());
  }

 private:
  char letter_;
  std::atomic<kob_log_callback> callback_ = nullptr;
};

// Constant initialisation lets constructors of other static objects log, in whatever order they
// run.
constinit log_level debug_level('D');
constinit log_level info_level('I');
constinit log_level warning_level('W');
constinit log_level error_level('E');

}  // namespace

// Only the variadic function itself can open its argument list.
#define KOB_RETURN_WRITTEN(level, format)              \
  va_list args;                                        \
  va_start(args, format);                              \
  const int32_t written = (level).write(format, args); \
  va_end(args);                                        \
  return written

int32_t kob_log_debug(const char* format, ...) { KOB_RETURN_WRITTEN(debug_level, format); }
int32_t kob_log_info(const char* format, ...) { KOB_RETURN_WRITTEN(info_level, format); }
int32_t kob_log_warning(const char* format, ...) { KOB_RETURN_WRITTEN(warning_level, format); }
int32_t kob_log_error(const char* format, ...) { KOB_RETURN_WRITTEN(error_level, format); }

void kob_log_enable() { logging_enabled = true; }
void kob_log_disable() { logging_enabled = false; }

void kob_log_set_external_debug(kob_log_callback callback) { debug_level.set_callback(callback); }
void kob_log_set_external_info(kob_log_callback callback) { info_level.set_callback(callback); }
void kob_log_set_external_warning(kob_log_callback callback) {
  warning_level.set_callback(callback);
}
void kob_log_set_external_error(kob_log_callback callback) { error_level.set_callback(callback); }

void kob_log_dump(int32_t id, const void* data, int32_t size) {
  if (!logging_enabled) return;
  std::array<char, line_size> file_name{};
  // Id 7 with 4096 bytes goes to 7-4096.raw, and a later dump with the same id and size replaces
  // that file.
  kob_platform_snprintf(file_name.data(), line_size, "%d-%d.raw", id, size);
  kob_platform_log_dump(file_name.data(), data, size);
}

void kob_log_print_library_information() {}
