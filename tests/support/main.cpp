// Usage: <tests> [GoogleTest options] [sse4 | avx2]
// The last argument caps the instruction set that the kernels may choose.
#include <gtest/gtest.h>

#include "tests/support/simd_level.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (argc > 1) {
    using enum kob::test::simd_level;
    kob::test::cap_simd_level(std::string_view(argv[1]) == "sse4" ? sse4 : avx2);
  }
  return RUN_ALL_TESTS();
}
