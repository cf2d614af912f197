/*
 * Checks the aligned allocator, the bounded copies and the growing array at their limits: sizes
 * that wrap, destinations that are too small and allocations that fail. Heap monitors count what
 * is allocated and what stays alive.
 */
#include <gtest/gtest.h>

#include "core/buffer.h"
#include "tests/support/allocation_failure.h"

namespace kob {
namespace {

TEST(AlignedMemory, IsAlignedZeroedAndReleased) {
  const test::heap_monitor heap;
  for (size_t alignment = 1; alignment <= 32768; alignment *= 2) {
    auto* block = static_cast<uint8_t*>(kob_calloc_aligned(4, 10, alignment));
    EXPECT_TRUE(kob_is_aligned(reinterpret_cast<uintptr_t>(block), alignment));
    EXPECT_EQ(std::count(block, block + 40, 0), 40);
    kob_free_aligned(block);
  }
  EXPECT_FALSE(kob_is_aligned(0x1018, 16));
  // The powers of two from 1 to 32768 are 16, one allocation for each block.
  EXPECT_EQ(heap.allocations(), 16);
  EXPECT_EQ(heap.live_blocks(), 0u);
}

TEST(AlignedMemory, RefusesOverflowAndBadAlignment) {
  for (const size_t alignment : {0, 3, 65536}) EXPECT_EQ(kob_malloc_aligned(8, alignment), nullptr);
  EXPECT_EQ(kob_malloc_aligned(SIZE_MAX - 8, 16), nullptr);
  // (SIZE_MAX / 2 + 2) * 2 wraps to a tiny size, which must be refused, not allocated.
  EXPECT_EQ(kob_calloc_aligned(SIZE_MAX / 2 + 2, 2, 16), nullptr);
}

TEST(BoundedCopy, NeverOverrunsTheDestination) {
  const struct {
    const char* source;
    size_t count;
    const char* expected;
  } cases[] = {{"abc", 9, "abc"},
               {"abcdef", 2, "ab"},
               {"abcd", 4, ""},
               {"abcdef", SIZE_MAX, "abc"},
               {nullptr, 1, ""}};
  for (const auto& c : cases) {
    char text[4] = "xyz";
    EXPECT_STREQ(kob_strncpy_s(text, sizeof text, c.source, c.count), c.expected);
  }

  std::string bytes = "wxyz";
  kob_memcpy_s(bytes.data(), 3, "abcd", 2);
  EXPECT_EQ(bytes, "abyz");
  // A count above the limit copies nothing and zeroes the 3 bytes of the destination, but not the
  // z behind them.
  kob_memcpy_s(bytes.data(), 3, "abcd", 4);
  EXPECT_EQ(bytes, std::string("\0\0\0z", 4));
}

TEST(GrowingArray, KeepsItsValuesWhenItCannotGrow) {
  test::fail_each_allocation([](test::heap_monitor& heap) {
    growing_array<int> values;
    for (int i = 0; i < 100 && values.push_back(i); ++i) {}
    // The loop may stop early only after a failed allocation.
    EXPECT_EQ(values.size() < 100, heap.has_failed());
    for (size_t i = 0; i < values.size(); ++i) EXPECT_EQ(values[i], static_cast<int>(i));
  });
}

}  // namespace
}  // namespace kob
