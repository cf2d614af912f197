#pragma once

#include <hwy/targets.h>

namespace kob::test {

enum class simd_level { best, avx2, sse4 };

// Caps the instruction set that the kernels may choose, where they have a choice.
inline void cap_simd_level([[maybe_unused]] simd_level level) {
#ifndef HWY_COMPILE_ONLY_STATIC
  constexpr int64_t caps[] = {1, HWY_AVX2, HWY_SSE4};  // better ones are lower bits
  hwy::GetChosenTarget().Update(hwy::SupportedTargets() & -caps[static_cast<int>(level)]);
#endif
}

}  // namespace kob::test
