#pragma once

#include <memory>
#include <stdexcept>

#include "kob/config.h"

namespace kob::test {

template <typename Family>
using handle = std::unique_ptr<Family, void (*)(Family*)>;

// A family's handle that destroys itself. Throws when the create fails.
template <typename Family>
handle<Family> make_handle(kob_err (*create)(const kob_config*, Family**), void (*destroy)(Family*),
                           const kob_config* config = nullptr) {
  Family* made = nullptr;
  const kob_err result = create(config, &made);
  if (result != kob_success) throw std::runtime_error(kob_err_to_string(result));
  return {made, destroy};
}

}  // namespace kob::test

// KOB_HANDLE(panorama) or KOB_HANDLE(panorama, &config).
#define KOB_HANDLE(family, ...) \
  ::kob::test::make_handle(kob_##family##_create, kob_##family##_destroy __VA_OPT__(, ) __VA_ARGS__)
