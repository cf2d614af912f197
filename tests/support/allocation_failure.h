#pragma once

#include <gtest/gtest.h>

#include "tests/support/heap_monitor.h"

namespace kob::test {

// Runs `scenario(heap_monitor&)` with its first allocation refused, then its second, and so on,
// and last with none refused. The scenario checks its own results against `heap.has_failed()`;
// this checks that it leaves no block behind.
void fail_each_allocation(auto scenario) {
  for (int n = 0; !testing::Test::HasFailure(); ++n) {
    SCOPED_TRACE(testing::Message() << "refusing allocation " << n);
    heap_monitor heap;
    heap.fail_allocation(n);
    scenario(heap);
    EXPECT_EQ(heap.live_blocks(), 0u);
    if (!heap.has_failed()) {
      EXPECT_GT(n, 0) << "the scenario allocates nothing";
      return;
    }
  }
}

}  // namespace kob::test
