/*
 * Collects the library's log lines in two lists, one for errors and one for the other levels. A
 * capture empties both and installs its callbacks before it enables logging, and undoes this in
 * reverse order. The lists are shared, so one capture should live at a time.
 */
#include "tests/support/log_capture.h"

#include <array>
#include <cstdio>
#include <utility>

#include "kob/config.h"

namespace kob::test {
namespace {

lines errors;
lines others;

template <lines& Kept>
int32_t keep(const char* format, va_list args) {
  std::array<char, 2048> text{};
  const int length = std::vsnprintf(text.data(), text.size(), format, args);
  std::string line = text.data();
  // Cuts after the last "()", so "failed @ run():42" is kept as "failed @ run()" and tests do not
  // depend on line numbers.
  if (const size_t end = line.rfind("():"); end != std::string::npos) line.resize(end + 2);
  Kept.push_back(line);
  return length;
}

void set_callbacks(kob_log_callback for_errors, kob_log_callback for_others) {
  kob_log_set_external_error(for_errors);
  kob_log_set_external_debug(for_others);
  kob_log_set_external_info(for_others);
  kob_log_set_external_warning(for_others);
}

}  // namespace

log_capture::log_capture() {
  errors.clear();
  others.clear();
  set_callbacks(keep<errors>, keep<others>);
  kob_log_enable();
}

log_capture::~log_capture() {
  kob_log_disable();
  set_callbacks(nullptr, nullptr);
}

lines log_capture::take_errors() { return std::exchange(errors, {}); }
lines log_capture::take_others() { return std::exchange(others, {}); }

std::string exception_line(int code, const std::string& context, const std::string& function) {
  return std::string("KOB_EXCEPTION(") + kob_err_to_string(code) + ") " + context + " @ " +
         function + "()";
}

}  // namespace kob::test
