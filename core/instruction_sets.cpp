// The two functions that Highway's run-time dispatch needs beyond its headers. Its own shared
// library has them too, but calibrates a timer for milliseconds whenever it is loaded.
#include <hwy/targets.h>

#ifndef HWY_COMPILE_ONLY_STATIC
#include <cpuid.h>

namespace {

struct cpuid_leaf {
  explicit cpuid_leaf(unsigned leaf) { __get_cpuid_count(leaf, 0, &eax, &ebx, &ecx, &edx); }

  unsigned eax = 0;
  unsigned ebx = 0;
  unsigned ecx = 0;
  unsigned edx = 0;
};

constexpr bool has_all(unsigned bits, unsigned wanted) { return (bits & wanted) == wanted; }

// The register files that the operating system saves when it switches threads.
constexpr unsigned ymm_registers = 0x06;
constexpr unsigned zmm_registers = 0xE6;

unsigned saved_registers() {
  unsigned low = 0;
  asm volatile("xgetbv" : "=a"(low) : "c"(0) : "edx");
  return low;
}

bool has_avx2() {
  return has_all(cpuid_leaf(1).ecx, bit_OSXSAVE | bit_AVX | bit_FMA | bit_F16C) &&
         has_all(cpuid_leaf(7).ebx, bit_AVX2 | bit_BMI | bit_BMI2) &&
         has_all(saved_registers(), ymm_registers);
}

bool also_has_avx512() {
  return has_all(cpuid_leaf(7).ebx, bit_AVX512F | bit_AVX512VL | bit_AVX512DQ | bit_AVX512BW) &&
         has_all(saved_registers(), zmm_registers);
}

// Only kernels that define HWY_WANT_AVX3_DL are built for these.
bool also_has_byte_permutes() {
  return has_all(cpuid_leaf(7).ecx, bit_AVX512VBMI | bit_AVX512VBMI2 | bit_AVX512VNNI |
                                        bit_AVX512BITALG | bit_AVX512VPOPCNTDQ | bit_VAES |
                                        bit_VPCLMULQDQ);
}

}  // namespace

int64_t hwy::SupportedTargets() {
  if (!has_avx2()) return HWY_SSE4;
  if (!also_has_avx512()) return HWY_SSE4 | HWY_AVX2;
  return HWY_SSE4 | HWY_AVX2 | HWY_AVX3 | (also_has_byte_permutes() ? HWY_AVX3_DL : 0);
}

hwy::ChosenTarget& hwy::GetChosenTarget() {
  static constinit ChosenTarget chosen;
  return chosen;
}

#endif
