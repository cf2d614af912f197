// Failure lines: macros that log and return, so that a function reads as its happy path.
//
// The texts of these lines are part of the interface. Each macro spells the text from its own
// argument; a string literal given as the last argument is used instead.
#pragma once

#include "kob/log.h"

namespace kob {

// For an id that no face, person or object has. The interface gives this code no name.
inline constexpr kob_err err_not_registered = -9;

// A line names the function it stands in. To name it differently, declare one of these again in a
// nearer scope: `log_class` as a static member of a class, whose methods then log as
// "class::method"; `log_function` as a local constant, or as the parameter of a body that several
// functions share.
inline constexpr const char* log_class = nullptr;
inline constexpr const char* log_function = nullptr;

struct log_site {
  const char* class_name;
  const char* given_name;
  const char* own_name;
  int line;
};

// Writes a KOB_EXCEPTION line and returns `code`.
[[gnu::cold]] kob_err log_exception(kob_err code, const char* context, const log_site& site);

// Writes a KOB_ASSERT line.
[[gnu::cold]] void log_assertion(const char* condition, const log_site& site);

// Logs the exception that is being handled and returns its result code.
[[gnu::cold]] kob_err log_stray_exception(const log_site& site);

}  // namespace kob

#define KOB_HERE (::kob::log_site{log_class, log_function, __func__, __LINE__})

#define KOB_FIRST(first, ...) first
#define KOB_TEXT(spelled, ...) KOB_FIRST(__VA_ARGS__ __VA_OPT__(, ) spelled, )

// Logs a failure and carries on.
#define KOB_LOG_FAILURE(code, context) ::kob::log_exception(code, context, KOB_HERE)

// Returns `code` unless the condition holds. The context is empty, or the literal given.
#define KOB_CHECK(condition, code, ...)                                        \
  do {                                                                         \
    if (!(condition)) return KOB_LOG_FAILURE(code, KOB_TEXT("", __VA_ARGS__)); \
  } while (false)

// Refuses an argument. The context is empty, or the literal given.
#define KOB_CHECK_ARG(condition, ...) KOB_CHECK(condition, kob_err_invalid_argument, __VA_ARGS__)

// Refuses an argument. The context is the bare condition.
#define KOB_REQUIRE(condition, ...) KOB_CHECK_ARG(condition, KOB_TEXT(#condition, __VA_ARGS__))

// Returns `code` unless the condition holds. The context is "cond: " and the condition.
#define KOB_COND(condition, code, ...) \
  KOB_CHECK(condition, code, "cond: " KOB_TEXT(#condition, __VA_ARGS__))

// Passes on the negative result of a call. The context is "from " and the call.
#define KOB_TRY(call, ...)                                                          \
  do {                                                                              \
    const kob_err kob_outcome = (call);                                             \
    KOB_CHECK(kob_outcome >= 0, kob_outcome, "from " KOB_TEXT(#call, __VA_ARGS__)); \
  } while (false)

// Returns kob_err_nomem when an allocation gave NULL or false. The context is "from " and the call.
#define KOB_TRY_ALLOC(allocation, ...) \
  KOB_CHECK(allocation, kob_err_nomem, "from " KOB_TEXT(#allocation, __VA_ARGS__))

// Passes on the negative result of a call without a line of its own.
#define KOB_PASS(call)                                                           \
  do {                                                                           \
    if (const kob_err kob_outcome = (call); kob_outcome < 0) return kob_outcome; \
  } while (false)

// Returns `result` when an invariant is broken.
#define KOB_ASSERT_OR(result, condition, ...)                            \
  do {                                                                   \
    if (!(condition)) {                                                  \
      ::kob::log_assertion(KOB_TEXT(#condition, __VA_ARGS__), KOB_HERE); \
      return result;                                                     \
    }                                                                    \
  } while (false)

// Returns kob_err_general when an invariant is broken.
#define KOB_ASSERT(condition, ...) \
  KOB_ASSERT_OR(kob_err_general, condition, KOB_TEXT(#condition, __VA_ARGS__))

// Closes the `try` block of an exported function that enters an engine.
#define KOB_BARRIER                              \
  catch (...) {                                  \
    return ::kob::log_stray_exception(KOB_HERE); \
  }
