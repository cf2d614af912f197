#pragma once

#include <functional>
#include <memory>

#include "kob/config.h"
#include "tests/support/checked.h"

namespace kob::test {

// What a destroy answers, if anything, is ignored.
template <typename Family>
using handle = std::unique_ptr<Family, std::function<void(Family*)>>;

// A family's handle that destroys itself. Throws when the create fails.
template <typename Family>
handle<Family> make_handle(kob_err (*create)(const kob_config*, Family**), auto destroy,
                           const kob_config* config = nullptr) {
  Family* made = nullptr;
  checked(create(config, &made));
  return {made, destroy};
}

// A family's default configuration, with `acceleration.enable_gpu` set.
inline kob_config config_for_gpu(kob_err (*get_default)(kob_config*),
                                 kob_bool enable_gpu = kob_true) {
  kob_config config;
  get_default(&config);
  config.acceleration.enable_gpu = enable_gpu;
  return config;
}

}  // namespace kob::test

// KOB_HANDLE(panorama) or KOB_HANDLE(panorama, &config).
#define KOB_HANDLE(family, ...) \
  ::kob::test::make_handle(kob_##family##_create, kob_##family##_destroy __VA_OPT__(, ) __VA_ARGS__)
