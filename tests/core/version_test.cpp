/*
 * Checks how versions are ordered and matched in a list, and which configurations are accepted.
 */
#include <gtest/gtest.h>

#include "core/config.h"

namespace kob {
namespace {

TEST(Version, OrdersByMajorAndMinorAndMatchesByPatch) {
  const kob_version v100{1, 0, 0}, v120{1, 2, 0}, v125{1, 2, 5}, v1100{1, 10, 0}, v200{2, 0, 0};
  EXPECT_EQ(kob_version_compare(&v120, &v125), 0);
  EXPECT_EQ(kob_version_compare(&v120, &v1100), -1);
  EXPECT_EQ(kob_version_compare(&v200, &v1100), 1);

  // The null entry lies within the count of 4, so the searches must pass over it.
  const kob_version_variety_entry list[] = {{&v100}, {&v120}, {&v125}, {nullptr}};
  EXPECT_EQ(kob_version_variety_get_matching(&v200, list, 4), nullptr);
  EXPECT_EQ(kob_version_variety_get_matching_or_latest(&v125, list, 4), &list[2]);
  // Comparison ignores the patch, so 1.2.0 and 1.2.5 tie as latest and the earlier entry is
  // returned.
  EXPECT_EQ(kob_version_variety_get_matching_or_latest(&v200, list, 4), &list[1]);
  EXPECT_EQ(kob_version_variety_get_latest(list, 0), nullptr);
}

TEST(Config, RefusesOtherVersionsAndAccelerationsNotOffered) {
  const struct {
    kob_config config;
    bool supported;
  } cases[] = {
      {{{1, 0, 1, 7}}, true},
      {{{1, 0, 0}}, false},
      {{{2, 0, 1}}, false},
      {{{1, 0, 1}, 0, 0, {1, 0}}, false},
      {{{1, 0, 1}, 1, 0, {1, 0}}, true},
      {{{1, 0, 1}, 0, 0, {2, 0}}, true},
      {{{1, 0, 1}, 1, 0, {0, 1}}, false},
  };
  // The fourth version number does not matter. A request of {1, 0} passes where the number after
  // the version is 1 and fails where it is 0, while {2, 0} passes without it.
  for (const auto& c : cases) EXPECT_EQ(is_config_supported(c.config), c.supported) << &c - cases;
}

}  // namespace
}  // namespace kob
