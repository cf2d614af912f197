#include "runtime/program.h"

#include <cstdio>

#include "embedded/prelude.h"

namespace kob::runtime {
namespace {

// A kernel's parameters tell which surfaces it writes.
constexpr const char* build_options = "-cl-std=CL1.2 -cl-kernel-arg-info -w";

}  // namespace

program::program(const processor& gpu, std::span<const uint8_t> code) {
  std::string source(embedded::prelude().begin(), embedded::prelude().end());
  source.append("#line 1\n").append(code.begin(), code.end());
  const char* text = source.c_str();
  program_ = create(cl().CreateProgramWithSource, gpu.context(), 1, &text, nullptr);

  const cl_int result = cl().BuildProgram(get(), 0, nullptr, build_options, nullptr, nullptr);
  if (result == CL_BUILD_PROGRAM_FAILURE) {
    // A status cannot say what a driver's compiler objects to.
    const auto log = query_text(cl().GetProgramBuildInfo, get(), gpu.id(), CL_PROGRAM_BUILD_LOG);
    std::fputs(log.c_str(), stderr);
  }
  check(result);
}

}  // namespace kob::runtime
