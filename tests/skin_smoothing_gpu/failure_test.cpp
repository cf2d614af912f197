// What the GPU engine does when the runtime or the heap refuses.
#include <regex>

#include "tests/skin_smoothing_gpu/fixture.h"
#include "tests/support/allocation_failure.h"
#include "tests/support/handle.h"
#include "tests/support/log_capture.h"

namespace kob::test {
namespace {

const kob_config on_gpu = config_for_gpu(kob_skin_smoothing_get_default_config);
const std::string source = "module/engines/skin_smoothing/src/gpk_skinsmoother";
// A call that the test runtime is told to refuse returns -1999, which the engine repeats in its
// messages.
const std::string invalid_call = "Invalid QD call at " + source + ". Error -1999: ";

// The engine's lines ahead of the first KOB_EXCEPTION, less their line numbers.
lines causes(const lines& errors) {
  static const std::regex line_number(R"(:\d+\.)");
  lines found;
  for (const std::string& line : errors) {
    if (line.starts_with("KOB_EXCEPTION") && !line.ends_with("kob_gpk_load()")) break;
    found.push_back(std::regex_replace(line, line_number, "."));
  }
  return found;
}

// The interface must report kob_err_not_supported and leave the handle null whatever the cause;
// the constructor's more exact code shows only in the log.
void expect_no_engine(kob_err logged_code, const lines& wanted_causes) {
  log_capture log;
  kob_skin_smoothing* smoother = nullptr;
  EXPECT_EQ(kob_skin_smoothing_create(&on_gpu, &smoother), kob_err_not_supported);
  EXPECT_EQ(smoother, nullptr);
  const lines errors = log.take_errors();
  EXPECT_EQ(causes(errors), wanted_causes);
  // The exception line directly follows the causes, and at() throws if the log ends before it.
  EXPECT_EQ(errors.at(wanted_causes.size()),
            exception_line(logged_code, "", "skin_smoothing_gpk_t::skin_smoothing_gpk_t"));
}

TEST_F(GpuSmoothing, IsNotSupportedWithoutAFitRuntime) {
  const std::string no_device = "Failed to create device\n";
  runtime.installed = false;
  expect_no_engine(kob_err_not_supported,
                   {"KOB: Tried to load (tulvix32.dll), but failed",
                    exception_line(kob_err_not_supported, "", "kob_gpk_load"),
                    "gpk DLL loading failed(-2).\n", no_device});
  runtime.installed = true;
  runtime.version = 399;
  expect_no_engine(
      kob_err_not_supported,
      {"The runtime API version(400) is later than runtime DLL version(399) at " + source + ".\n",
       no_device});
  // A library that was loaded but found unfit has to be released again.
  EXPECT_EQ(runtime.library_references(), 0);

  runtime.version = 400;
  const std::pair<const char*, lines> refusals[] = {
      {"CreateQdDevice", {invalid_call, no_device}},
      {"QueryCapability", {"Failed to print GPU Freq\n"}},
      {"LoadProgram", {invalid_call, "Failed to load program\n"}}};
  for (const auto& [call, wanted] : refusals) {
    runtime.fail_call(0, call);
    expect_no_engine(kob_err_general, wanted);
  }
  // No destructor runs for an engine whose constructor throws, so the constructor itself must undo
  // what it had made before the refusal.
  EXPECT_EQ(runtime.live_devices() + runtime.live_objects(), 0);
}

TEST_F(GpuSmoothing, EachStageWordsItsOwnFailure) {
  const std::string no_size = "Failed to init skinmap, threadspace, detection\n";
  // `which` counts the calls of one name from 0, in the order they are made and not by the words
  // of the log: enqueue 2 reports pass 3, and enqueue 3 pass 2. Refused surfaces, samplers and
  // thread spaces come out as kob_err_nomem, refused kernels, tasks and enqueues as
  // kob_err_general.
  const struct {
    kob_image_format format;
    const char* call;
    int which;
    kob_err code;
    lines wanted;
    skinmap_method_t method = skinmap_method_t::quarter_on_gpu;
  } cases[] = {
      {nv12, "CreateKernel", 1, kob_err_general, {invalid_call, "Failed to create kernel\n"}},
      {nv12,
       "CreateTask",
       1,
       kob_err_general,
       {"KOB_ASSERTQD_SUCCESS == gpkObj->pQdDev->CreateTask(gpkObj->pTaskSmoother) FAILED @ "
        "skin_smoothing_gpk_t::free_gpk_context()",
        "Critical error in free_gpk_context"}},
      {nv12, "QuerySurfaceLayout", 2, kob_err_nomem, {"Failed to create skinmap\n"}},
      {rgba32,
       "CreateSurface2D",
       1,
       kob_err_nomem,
       {invalid_call, " err on creating surfaces (-1999)", "Failed to create surface\n", no_size}},
      {rgba32,
       "CreateThreadSpace",
       3,
       kob_err_nomem,
       {invalid_call, "Failed to create thread space\n", no_size}},
      {nv12,
       "CreateSampler",
       0,
       kob_err_nomem,
       {invalid_call, "Failed to enable upscaling\n", no_size}},
      {nv12, "EnqueueCopyCPUToGPU", 0, kob_err_general, {"EnqueueCopyCPUToGPU - Failure: -1999\n"}},
      {nv12, "Enqueue", 0, kob_err_general, {"QD Enqueue error - upscaling (-1999)"}},
      {nv12, "Enqueue", 2, kob_err_general, {"QD Enqueue error - pass 3"}},
      {nv12, "Enqueue", 3, kob_err_general, {"QD Enqueue error - pass 2"}},
      {nv12, "Enqueue", 4, kob_err_general, {"QD Enqueue error - blending"}},
      {rgba32, "Enqueue", 2, kob_err_general, {"QD Enqueue error - pass 3, 2nd result(-1999)\n"}},
      {rgba32, "Enqueue", 5, kob_err_general, {invalid_call}},
      {nv12,
       "CreateLumbo",
       0,
       kob_err_nomem,
       {invalid_call, "Failed to enable lumbo\n", no_size},
       skinmap_method_t::lumbo},
      {nv12,
       "EnqueueLumbo",
       0,
       kob_err_general,
       {"-------------------", "QD Enqueue error - Lumbo"},
       skinmap_method_t::lumbo}};
  for (const auto& [format, call, which, code, wanted, method] : cases) {
    // A new engine for each case has no kernels or surfaces yet, so the calls that create them
    // happen inside run, after fail_call is set.
    skin_smoothing_gpk_t engine({.skinmap_method = method});
    const picture input = face(format, 16, 16);
    log_capture log;
    runtime.fail_call(which, call);
    EXPECT_EQ(engine.run(*input, 0, nullptr, *picture(input)), code) << call << " " << which;
    EXPECT_EQ(causes(log.take_errors()), wanted);
  }
}

// A run that is hindered writes nothing, and the next gives the picture that was wanted.
kob_err run_then_recover(skin_smoothing_t& engine, const picture& input, const picture& wanted) {
  // The noise resembles neither the input nor the wanted picture, so a partial write or a mere
  // copy shows.
  const picture untouched = picture::noise(input->width, input->height, input->format);
  const picture result = untouched;
  const kob_err code = engine.run(*input, 0, nullptr, *result);
  EXPECT_EQ(result.bytes(), (code == kob_success ? wanted : untouched).bytes());
  if (code != kob_success) {
    // The refusal strikes once, so this second run on the same engine goes through, and it shows
    // whether anything half-made was kept.
    EXPECT_EQ(smoothed_by(engine, input).bytes(), wanted.bytes());
  }
  return code;
}

TEST_F(GpuSmoothing, AnyRefusedCallFailsTheRunAndLeavesTheEngineUsable) {
  for (const kob_image_format format : {nv12, rgba32}) {
    const picture input = face(format, 16, 12);
    skin_smoothing_gpk_t unhindered;
    const picture wanted = smoothed_by(unhindered, input);
    // Counted while `unhindered` holds its own objects, which live to the end of the loop body and
    // so cancel out in the comparison below.
    const int objects = runtime.live_objects();
    // Round n refuses call n of the run, and the condition looks at the round before. Once n is
    // past the last call nothing is refused, that round has to succeed, and the loop ends. A
    // failed expectation ends it too.
    for (int n = 0; n == 0 || (runtime.has_failed() && !HasFailure()); ++n) {
      skin_smoothing_gpk_t engine;
      runtime.fail_call(n);
      const kob_err code = run_then_recover(engine, input, wanted);
      EXPECT_EQ(code == kob_err_general || code == kob_err_nomem, runtime.has_failed())
          << "call " << n << ", " << runtime.failed_call();
    }
    // The last round's refusal never struck and is still set; without this it could hit the first
    // engine of the next format.
    runtime.fail_call(-1);
    EXPECT_EQ(runtime.live_objects(), objects);
  }
}

TEST_F(GpuSmoothing, ARefusalByTheLumboUnitGivesNoStaleMap) {
  skin_smoothing_gpk_t engine({.skinmap_method = skinmap_method_t::lumbo});
  const picture input = face(nv12, 16, 12);
  const picture wanted = smoothed_by(engine, input);
  for (const char* call : {"SetParams", "WriteSurface", "ReadSurface"}) {
    runtime.fail_call(0, call);
    // The first run left a map of this same picture, so a run that went on with it would match
    // `wanted` and report success. Only the error code gives it away.
    EXPECT_EQ(run_then_recover(engine, input, wanted), kob_err_general) << call;
  }
}

TEST_F(GpuSmoothing, AnyRefusedAllocationDoesLikewise) {
  const std::pair<kob_image_format, skinsmoother_settings_t> roads[] = {
      {nv12, {}},
      {rgba32, {}},
      {nv12, cpu_settings},
      {rgba32, cpu_settings},
      {nv12, {.skinmap_method = skinmap_method_t::full}},
      {nv12, {.skinmap_method = skinmap_method_t::half}},
      {nv12, {.skinmap_method = skinmap_method_t::lumbo}}};
  for (const auto& road : roads) {
    const picture input = face(road.first, 104, 12);  // wide enough for a box filter
    skin_smoothing_gpk_t unhindered(road.second);
    const picture wanted = smoothed_by(unhindered, input);
    fail_each_allocation([&](heap_monitor& heap) {
      // Built inside the round, the engine starts without work buffers, so the run has to allocate
      // them afresh each time.
      skin_smoothing_gpk_t engine(road.second);
      const kob_err code = run_then_recover(engine, input, wanted);
      EXPECT_EQ(code, heap.has_failed() ? kob_err_nomem : kob_success);
    });
  }
  // Creation through the interface tells a full heap, kob_err_nomem, from an unfit runtime,
  // kob_err_not_supported.
  fail_each_allocation([](heap_monitor& heap) {
    kob_skin_smoothing* smoother = nullptr;
    const kob_err code = kob_skin_smoothing_create(&on_gpu, &smoother);
    EXPECT_EQ(code, heap.has_failed() ? kob_err_nomem : kob_success);
    kob_skin_smoothing_destroy(smoother);
  });
  // The engines are all out of scope by here, so whatever is still alive was lost when some
  // allocation failed.
  EXPECT_EQ(runtime.live_devices() + runtime.live_objects(), 0);
}

}  // namespace
}  // namespace kob::test
