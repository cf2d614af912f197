/*
 * Checks the text and error codes that failures leave in the log, the routing of log levels to
 * callbacks or standard output, the dump files and the bounded print. The failure tests call
 * drive, which calls engine::start, so that each kind of failure crosses one function boundary. A
 * log_capture collects the lines, and its take functions hand them over for comparison.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <random>

#include "core/failure.h"
#include "kob/kob.h"
#include "tests/support/log_capture.h"

namespace kob {
namespace {

using test::lines;

struct engine {
  static constexpr const char* log_class = "engine";

  static kob_err start(int speed) {
    // The speed picks the failure: 0 breaks this requirement, 9 the condition, 5 the assertion,
    // and 7 throws.
    KOB_REQUIRE(speed > 0);
    KOB_COND(speed < 9, kob_err_not_supported, "speed < LIMIT");
    KOB_ASSERT(speed != 5);
    if (speed == 7) throw std::bad_alloc();
    return kob_success;
  }
};

kob_err drive(int speed) try {
  KOB_TRY(engine::start(speed));
  return kob_success;
}
// This closes the function try block of drive and turns what was thrown into an error code.
KOB_BARRIER

TEST(FailureLines, FormAChainFromTheInnermostFunction) {
  test::log_capture log;
  EXPECT_EQ(drive(0), kob_err_invalid_argument);
  // The failing function logs first, then KOB_TRY adds a line with the text of the call it
  // wrapped.
  EXPECT_EQ(log.take_errors(),
            (lines{"KOB_EXCEPTION(kob_err_invalid_argument) speed > 0 @ engine::start()",
                   "KOB_EXCEPTION(kob_err_invalid_argument) from engine::start(speed) @ drive()"}));
  EXPECT_EQ(drive(9), kob_err_not_supported);
  EXPECT_EQ(log.take_errors().at(0),
            "KOB_EXCEPTION(kob_err_not_supported) cond: speed < LIMIT @ engine::start()");
  EXPECT_EQ(drive(5), kob_err_general);
  EXPECT_EQ(log.take_errors().at(0), "KOB_ASSERTspeed != 5 FAILED @ engine::start()");
  EXPECT_EQ(drive(7), kob_err_nomem);
  // An exception passes KOB_TRY without a line there, so the barrier logs the only one, with no
  // message between the two spaces.
  EXPECT_EQ(log.take_errors(), lines{"KOB_EXCEPTION(kob_err_nomem)  @ drive()"});
}

TEST(Log, PrintsLevelsWithoutACallbackAndCutsLongLines) {
  test::log_capture log;
  kob_log_set_external_warning(nullptr);
  testing::internal::CaptureStdout();
  // The prefix takes 3 characters and the newline 1, so of 1021 letters 1020 remain in the 1024
  // printed.
  EXPECT_EQ(kob_log_warning("%s", std::string(1021, 'a').c_str()), 1024);
  kob_log_info("kept %d", 1);
  kob_log_disable();
  EXPECT_EQ(kob_log_warning("off") + kob_log_info("off"), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "W] " + std::string(1020, 'a') + "\n");
  EXPECT_EQ(log.take_others(), lines{"kept 1"});
}

TEST(Log, AConfigurationReplacesCallbacksButRemovesNone) {
  test::log_capture log;
  kob_config config{};
  // The other callbacks of this configuration are null, and the error callback installed before
  // must survive that. The 77 shows that a callback's result is passed on.
  config.log.warning = [](const char*, va_list) { return 77; };
  EXPECT_EQ(kob_log_set_externals_from_config(&config), kob_success);
  EXPECT_EQ(kob_log_warning("replaced"), 77);
  kob_log_error("kept");
  EXPECT_EQ(log.take_errors(), lines{"kept"});
  EXPECT_EQ(kob_log_set_externals_from_config(nullptr), kob_err_invalid_argument);
}

TEST(Log, DumpsOnlyWhileItIsOn) {
  // A random id keeps the file apart from those of other runs, and the shift keeps it from being
  // negative.
  const int32_t id = static_cast<int32_t>(std::random_device()() >> 1);
  const std::string name = std::to_string(id) + "-3.raw";
  FILE* file = nullptr;
  // No log_capture exists yet, so dumping is off and no file may appear.
  kob_log_dump(id, "abc", 3);
  EXPECT_EQ(kob_platform_fopen(&file, name.c_str(), "rb"), kob_err_general);

  const test::log_capture log;
  kob_log_dump(id, "abc", 3);
  ASSERT_EQ(kob_platform_fopen(&file, name.c_str(), "rb"), kob_success);
  char content[8] = {};
  EXPECT_STREQ(std::fgets(content, sizeof content, file), "abc");
  std::fclose(file);
  std::remove(name.c_str());
}

TEST(BoundedPrint, FillsTheLastByteWithText) {
  const struct {
    int count, result;
    std::string buffer;
  } cases[] = {
      {5, 4, std::string("ab42\0.", 6)}, {4, 4, "ab42.."}, {3, -1, "ab4..."}, {0, -1, "......"}};
  for (const auto& c : cases) {
    std::string buffer = "......";
    EXPECT_EQ(kob_platform_snprintf(buffer.data(), c.count, "ab%d", 42), c.result);
    EXPECT_EQ(buffer, c.buffer);
  }
  EXPECT_EQ(kob_platform_snprintf(nullptr, 0, "ab%d", 42), 4);
}

}  // namespace
}  // namespace kob
