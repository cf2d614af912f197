#pragma once

#include <string>
#include <vector>

namespace kob::test {

using lines = std::vector<std::string>;

// Turns logging on and keeps the lines while it lives.
class log_capture {
 public:
  log_capture();
  log_capture(const log_capture&) = delete;
  log_capture& operator=(const log_capture&) = delete;
  ~log_capture();

  // The error lines since the last call, each without its closing ":<line number>".
  lines take_errors();

  // Likewise for the other three levels together.
  lines take_others();
};

// A failure line as take_errors() gives it.
std::string exception_line(int code, const std::string& context, const std::string& function);

}  // namespace kob::test
