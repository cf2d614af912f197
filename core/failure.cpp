/*
 * Does the work behind the failure macros: it names the place, writes the line and yields the
 * result code.
 */
#include "core/failure.h"

#include <array>
#include <cstdio>
#include <new>

namespace kob {
namespace {

std::array<char, 160> function_name(const log_site& site) {
  std::array<char, 160> name{};
  // A given name wins over the class name. Names beyond 159 characters are cut.
  if (site.given_name != nullptr) {
    std::snprintf(name.data(), name.size(), "%s", site.given_name);
  } else if (site.class_name != nullptr) {
    std::snprintf(name.data(), name.size(), "%s::%s", site.class_name, site.own_name);
  } else {
    std::snprintf(name.data(), name.size(), "%s", site.own_name);
  }
  return name;
}

}  // namespace

kob_err log_exception(kob_err code, const char* context, const log_site& site) {
  kob_log_error("KOB_EXCEPTION(%s) %s @ %s():%d", kob_err_to_string(code), context,
                function_name(site).data(), site.line);
  return code;
}

void log_assertion(const char* condition, const log_site& site) {
  kob_log_error("KOB_ASSERT%s FAILED @ %s():%d", condition, function_name(site).data(), site.line);
}

kob_err log_stray_exception(const log_site& site) {
  try {
    // Rethrows the current exception to sort it by type. This must run inside a catch block, since
    // with no exception in flight it would terminate the program.
    throw;
  } catch (const std::bad_alloc&) {
    return log_exception(kob_err_nomem, "", site);
  } catch (...) {
    return log_exception(kob_err_general, "", site);
  }
}

}  // namespace kob
