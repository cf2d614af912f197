// Usage: <tests> [GoogleTest options] [sse4 | avx2]
// The last argument caps the instruction set that the kernels may choose.
#include <gtest/gtest.h>
#include <hwy/targets.h>

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
#ifndef HWY_COMPILE_ONLY_STATIC
  if (argc > 1) {
    const int64_t cap = std::string_view(argv[1]) == "sse4" ? HWY_SSE4 : HWY_AVX2;
    hwy::GetChosenTarget().Update(hwy::SupportedTargets() & -cap);  // better ones are lower bits
  }
#endif
  return RUN_ALL_TESTS();
}
