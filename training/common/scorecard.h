#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

namespace kob::training {

// Prints an evaluation's figures and remembers whether each one met its bar.
class scorecard {
 public:
  void at_least(const std::string& figure, double value, double bar) {
    judge(figure, value, ">=", bar, value >= bar);
  }

  void at_most(const std::string& figure, double value, double bar) {
    judge(figure, value, "<=", bar, value <= bar);
  }

  // A figure without a bar.
  static void note(const std::string& figure, double value) {
    std::printf("%-64s %9.4f\n", figure.c_str(), value);
  }

  int exit_code() const { return all_met_ ? EXIT_SUCCESS : EXIT_FAILURE; }

 private:
  void judge(const std::string& figure, double value, const char* relation, double bar, bool met) {
    std::printf("%-64s %9.4f  (bar %s %g)%s\n", figure.c_str(), value, relation, bar,
                met ? "" : "  MISSED");
    all_met_ = all_met_ && met;
  }

  bool all_met_ = true;
};

}  // namespace kob::training
