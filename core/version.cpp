/*
 * Compares versions and picks entries from a caller's table by version. Order depends on major and
 * minor alone, while a match needs an equal patch as well. The entries returned point into the
 * caller's table, and null means that nothing was found.
 */
#include "kob/version.h"

#include <algorithm>

namespace {

// 2.3 ranks as 2 * 65536 + 3 = 131075 and 2.10 as 131082. The order holds while minor stays within
// 0..65535. A null version ranks as -1, below 0.0.
int64_t rank(const kob_version* version) {
  return version ? (int64_t{version->major} << 16) + version->minor : -1;
}

}  // namespace

int32_t kob_version_compare(const kob_version* a, const kob_version* b) {
  // Clamps in 64 bits, before the cast could cut the difference. Two null versions compare as
  // equal.
  return static_cast<int32_t>(std::clamp<int64_t>(rank(a) - rank(b), -1, 1));
}

kob_bool kob_version_is_matching(const kob_version* a, const kob_version* b) {
  return a && b && rank(a) == rank(b) && a->patch == b->patch;
}

const kob_version_variety_entry* kob_version_variety_get_matching(
    const kob_version* version, const kob_version_variety_entry* entries, int32_t count) {
  for (int32_t i = 0; entries && i < count; ++i) {
    if (kob_version_is_matching(version, entries[i].version)) return &entries[i];
  }
  return nullptr;
}

const kob_version_variety_entry* kob_version_variety_get_latest(
    const kob_version_variety_entry* entries, int32_t count) {
  if (!entries || count <= 0) return nullptr;
  // max_element keeps the first of equals, so 1.4.0 listed before 1.4.2 is the one returned.
  return std::max_element(entries, entries + count, [](const auto& a, const auto& b) {
    return rank(a.version) < rank(b.version);
  });
}

const kob_version_variety_entry* kob_version_variety_get_matching_or_latest(
    const kob_version* version, const kob_version_variety_entry* entries, int32_t count) {
  const auto* matching = kob_version_variety_get_matching(version, entries, count);
  return matching ? matching : kob_version_variety_get_latest(entries, count);
}
