/*
 * Drives the GPU panorama engine through its public C functions: a capture is begun, frames are
 * stitched one at a time, and a run yields the panorama. Apart from one test on the real runtime,
 * the engine works on a runtime double that counts live objects and fails chosen calls. Many tests
 * share one pattern: the checksum of an undisturbed capture is taken first, then the capture is
 * repeated with failed or refused frames in between and must give the same checksum. The creation
 * tests at the end build their own engines, to see what a failure logs, returns and leaves behind.
 */
#include <set>

#include "tests/support/allocation_failure.h"
#include "tests/support/capture.h"
#include "tests/support/handle.h"
#include "tests/support/log_capture.h"
#include "tests/support/runtime_double.h"

namespace kob::test {
namespace {

const kob_config on_gpu = config_for_gpu(kob_panorama_get_default_config);

// A downward sweep takes every kernel.
kob_err capture(kob_panorama* panorama, kob_image& result) {
  // The frames are built once, on the first call, so repeated captures do not allocate their input
  // anew and their heap figures can be compared.
  static const std::vector<picture> frames = even_sweep({48, 64, PANO_DIR_DOWN}, 2);
  begin_capture(panorama, PANO_DIR_DOWN);
  return stitch_and_run(panorama, frames, result);
}

// No runtime double is made here, unlike in the tests below. The temporary handle lives to the end
// of the full expression, so the raw pointer stays valid throughout the call.
TEST(GpuPanoramaOnTheRealRuntime, SweepsInEveryDirectionShowTheScene) {
  expect_true_panoramas(KOB_HANDLE(panorama, &on_gpu).get());
}

// The order of members matters: the handle creates the engine in its initialiser, when the double
// must already stand, and is destroyed before it. Captures of one test share `result`, so a
// checksum to compare against has to be taken before the next run.
class GpuPanorama : public testing::Test {
 protected:
  runtime_double runtime;
  handle<kob_panorama> owner = KOB_HANDLE(panorama, &on_gpu);
  kob_panorama* panorama = owner.get();
  kob_image result{};
};

TEST_F(GpuPanorama, OnlyFramesLikeTheFirstAreTaken) { expect_only_matching_frames_taken(panorama); }

TEST_F(GpuPanorama, AwkwardSizesLeaveNoHoles) { expect_plain_frames_stay_plain(panorama); }

TEST_F(GpuPanorama, ALoneFrameComesBackAsGiven) { expect_lone_frame_unturned(panorama); }

TEST_F(GpuPanorama, UnfitFramesAreRefused) {
  log_capture log;
  const picture packed(64, 48, kob_image_format_yuy2);
  EXPECT_EQ(kob_panorama_stitch_one_image(panorama, packed.get(), nullptr), kob_err_not_supported);
  EXPECT_EQ(log.take_errors().at(0),
            exception_line(kob_err_not_supported, "", "panorama_gpk_t::stitch_one_image"));

  // One width is too small and one too large. The format is a supported one here, so the error is
  // an invalid argument and not the refusal above.
  for (const int width : {30, 20000}) {
    const picture frame(width, 64, kob_image_format_nv12);
    begin_capture(panorama, PANO_DIR_RIGHT);
    EXPECT_EQ(stitch_and_run(panorama, {frame, frame}, result), kob_err_invalid_argument);
  }
}

TEST_F(GpuPanorama, AHundredCapturesLeaveMemoryAndObjectsFlat) {
  const heap_monitor heap;
  std::set<std::tuple<size_t, int, uint32_t>> outcomes;
  for (int i = 0; i < 100; ++i) {
    ASSERT_EQ(capture(panorama, result), kob_success);
    // A hundred equal triples collapse into a single entry, while any drift in bytes, objects or
    // pixels adds a second one. The checksum also shows that a capture is not affected by what
    // earlier ones left in reused memory.
    outcomes.emplace(heap.live_bytes(), runtime.live_objects(), checksum(result));
  }
  EXPECT_EQ(outcomes.size(), 1u);
  // The engine has to go before the count, as it holds the device. `panorama` dangles from here
  // on.
  owner.reset();
  EXPECT_EQ(runtime.live_objects() + runtime.live_devices(), 0);
}

TEST_F(GpuPanorama, NoFailedRuntimeCallPassesForSuccess) {
  // This is the count with an engine created but no capture begun. Each reset below must return to
  // it, however far the failed capture got.
  const int idle_objects = runtime.live_objects();
  testing::internal::CaptureStderr();
  // Each pass fails the next runtime call of a capture, so every call gets its turn. The loop ends
  // with the pass in which `n` lies past the last call: nothing fails and the capture must
  // succeed. The test for n == 0 lets the first pass in before any failure was asked for.
  for (int n = 0; n == 0 || runtime.has_failed(); ++n) {
    runtime.fail_call(n);
    const kob_err outcome = capture(panorama, result);
    EXPECT_EQ(outcome != kob_success, runtime.has_failed()) << n << " " << runtime.failed_call();
    EXPECT_EQ(kob_panorama_reset(panorama), kob_success);
    EXPECT_EQ(runtime.live_objects(), idle_objects) << n << " " << runtime.failed_call();
  }
  const std::string printed = testing::internal::GetCapturedStderr();
  EXPECT_NE(printed.find("_panoGPKSetupKernelRotate:: QD CreateKernel error: "), printed.npos);
}

TEST_F(GpuPanorama, AFailedProfileCostsOnlyItsFrame) {
  const std::vector<picture> frames = even_sweep({160, 120}, 3);
  begin_capture(panorama, PANO_DIR_RIGHT);
  ASSERT_EQ(stitch_and_run(panorama, {frames[0], frames[1]}, result), kob_success);
  const uint32_t of_two_frames = checksum(result);

  // A frame's runs: projection, half size, column profile, alignment, two row profiles, alignment.
  for (const int run : {2, 4, 5}) {
    begin_capture(panorama, PANO_DIR_RIGHT);
    for (const int i : {0, 1}) kob_panorama_stitch_one_image(panorama, frames[i].get(), nullptr);
    log_capture log;
    // The failure is set only after two good frames, so the count starts at zero with the third
    // frame's projection: 2 is its column profile, 4 and 5 are its row profiles.
    runtime.fail_call(run, "Enqueue");
    EXPECT_EQ(kob_panorama_stitch_one_image(panorama, frames[2].get(), nullptr), kob_err_general);
    EXPECT_EQ(log.take_errors().at(0), "QdDevice enqueue error");
    // The third frame is dropped and the capture remains usable, so the result must equal that of
    // the first two frames alone.
    ASSERT_EQ(kob_panorama_run(panorama, &result), kob_success);
    EXPECT_EQ(checksum(result), of_two_frames);
  }
}

// Driven as the manual shows, at half a degree per preview: a sweep at either end of the overlaps
// on offer shows the scene, and beyond them the overlap is refused.
TEST_F(GpuPanorama, OffersTheOverlapsThatItAligns) {
  EXPECT_EQ(panorama->min_overlap_percent, 60);
  EXPECT_EQ(panorama->max_overlap_percent, 80);
  const scene world = scene::of_photos();
  const camera lens = {320, 200, PANO_DIR_RIGHT, kob_image_format_nv12, 0, 3};
  for (const int overlap : {50, 60, 80, 90}) {
    SCOPED_TRACE(testing::Message() << "overlap " << overlap);
    const kob_panorama_parameters parameters = {overlap, lens.direction};
    ASSERT_EQ(kob_panorama_reset(panorama), kob_success);
    const kob_err set = kob_panorama_set_parameters(panorama, &parameters);
    // The ends 60 and 80 are themselves accepted. 50 and 90 are refused, and the loop moves on
    // without filming.
    EXPECT_EQ(set, overlap == 60 || overlap == 80 ? kob_success : kob_err_not_supported);
    if (set != kob_success) continue;

    const footage taken = film_until_refused(panorama, world, lens, 6, 0.5, lens.width);
    // A refusal of kob_success means that no frame was refused while filming.
    EXPECT_EQ(taken.refusal, kob_success);
    ASSERT_EQ(kob_panorama_run(panorama, &result), kob_success);
    EXPECT_GE(match_tiles(result, world, lens, taken.shots).share(), 0.93);
  }
}

TEST_F(GpuPanorama, SweepsTakeTheStepsThatTheOverlapAsks) { expect_steps_as_asked(panorama); }

TEST_F(GpuPanorama, ARefusedFrameIsDueAgainAndCostsTheCaptureNoFrame) {
  expect_refused_frame_due_again(panorama);
}

// The core looks for a frame only 15 to 55 % of the width on, once on the cylinder: offsets of 15
// and of 80 pixels of a 160-wide frame lie at 11 and 56 % there, and one backwards lies nowhere.
TEST_F(GpuPanorama, AnOffsetBeyondItsReachIsRefusedAndTheCaptureGoesOn) {
  const std::vector<picture> frames = even_sweep({160, 120}, 3);
  begin_capture(panorama, PANO_DIR_RIGHT);
  ASSERT_EQ(stitch_and_run(panorama, frames, result), kob_success);
  const uint32_t undisturbed = checksum(result);

  // Of 160 columns, 15 to 55 % is 24 to 88. An offset of 80 looks within that range, but 56 % on
  // the cylinder is about 90 columns, just outside.
  const kob_point unreachable[] = {{15, 0}, {80, 0}, {-48, 0}};
  begin_capture(panorama, PANO_DIR_RIGHT);
  for (const picture& frame : frames) {
    ASSERT_EQ(kob_panorama_stitch_one_image(panorama, frame.get(), nullptr), kob_success);
    // The refusals follow every accepted frame, the last included, so a refused frame must neither
    // replace the reference for the next one nor reach the canvas.
    for (const kob_point& offset : unreachable) {
      EXPECT_EQ(kob_panorama_stitch_one_image(panorama, frame.get(), &offset),
                kob_err_out_of_bound);
    }
  }
  ASSERT_EQ(kob_panorama_run(panorama, &result), kob_success);
  EXPECT_EQ(checksum(result), undisturbed);
}

TEST_F(GpuPanorama, AFrameThatMatchesNowhereIsRefusedAndTheCaptureGoesOn) {
  // The two lenses swap width and height, so that the length along the sweep is 160 in both
  // directions.
  for (const camera lens : {camera{160, 120, PANO_DIR_RIGHT}, camera{120, 160, PANO_DIR_DOWN}}) {
    SCOPED_TRACE(testing::Message() << "direction " << lens.direction);
    expect_unmatched_refused(panorama, lens,
                             {picture::noise(lens.width, lens.height, kob_image_format_nv12)});
  }
}

// After each frame comes one that lies 0.64 radians on, 82 % of the length once on the cylinder,
// though its offset, one step, lies within reach. The capture goes on without it.
TEST_F(GpuPanorama, AFrameBeyondItsReachIsRefusedAndTheCaptureGoesOn) {
  const scene world = scene::of_photos();
  for (const camera lens : {camera{320, 240, PANO_DIR_RIGHT}, camera{240, 320, PANO_DIR_DOWN}}) {
    SCOPED_TRACE(testing::Message() << "direction " << lens.direction);
    const std::vector<picture> frames = even_sweep(lens, 3);
    begin_capture(panorama, lens.direction);
    ASSERT_EQ(stitch_and_run(panorama, frames, result), kob_success);
    const uint32_t undisturbed = checksum(result);

    begin_capture(panorama, lens.direction);
    for (int i = 0; i < 3; ++i) {
      ASSERT_EQ(kob_panorama_stitch_one_image(panorama, frames[i].get(), nullptr), kob_success);
      // The sweep's frames lie 0.24 apart, so this view is 0.64 past the frame just accepted: for
      // i = 2, at 1.12 against 0.48.
      const picture beyond = world.view(lens, {.turn = 0.24 * i + 0.64});
      EXPECT_EQ(kob_panorama_stitch_one_image(panorama, beyond.get(), nullptr),
                kob_err_out_of_bound);
    }
    ASSERT_EQ(kob_panorama_run(panorama, &result), kob_success);
    EXPECT_EQ(checksum(result), undisturbed);
  }
}

TEST(GpuPanoramaCreate, SaysWhyTheDeviceDidNotComeUp) {
  // The last three cases fail the first, second and third runtime call, which are the creation of
  // the device, the loading of the program and the creation of the queue. This table therefore
  // depends on that order.
  const struct {
    void (*spoil)(runtime_double&);
    const char* line;
  } cases[] = {{[](runtime_double& r) { r.installed = false; }, "kob_gpk_load(-2)"},
               {[](runtime_double& r) { r.version = 99; },
                " The runtime API version is later than runtime DLL version"},
               {[](runtime_double& r) { r.fail_call(0); }, "QdDevice creation error(-1999)"},
               {[](runtime_double& r) { r.fail_call(1); }, "QD LoadProgram error(-1999)"},
               {[](runtime_double& r) { r.fail_call(2); }, "QD CreateQueue error(-1999)"}};
  // All five causes come out as the same code, so only the first log line tells them apart.
  constexpr kob_err code = kob_err_not_supported;
  for (const auto& each : cases) {
    runtime_double runtime;
    each.spoil(runtime);
    log_capture log;
    kob_panorama* made = nullptr;
    EXPECT_EQ(kob_panorama_create(&on_gpu, &made), code);
    EXPECT_EQ(made, nullptr);
    lines errors = log.take_errors();
    if (!runtime.installed) errors.erase(errors.begin(), errors.begin() + 2);  // the loader's own
    // The lines run from the cause outwards: the device, the engine's constructor, the factory,
    // then the public function. Each level adds its own line, so a changed call chain changes this
    // list.
    EXPECT_EQ(
        errors,
        (lines{each.line, "GPK device creation error\n",
               exception_line(code, "", "panorama_gpk_t::panorama_gpk_t"),
               exception_line(code, "", "create_panorama_engine"),
               exception_line(code, "from create_panorama_engine(kob_pano_config, &self->panorama)",
                              "kob_panorama_create")}));
    EXPECT_EQ(runtime.live_objects() + runtime.live_devices(), 0);
  }
}

TEST(GpuPanoramaCreate, ARefusedAllocationFailsTheCallAndLeaksNothing) {
  runtime_double runtime;
  // This version is accepted, while 99 is turned away in the test above.
  runtime.version = 100;
  fail_each_allocation([&](heap_monitor& heap) {
    kob_panorama* made = nullptr;
    kob_err outcome = kob_panorama_create(&on_gpu, &made);
    kob_image result;
    // The capture is part of the body, so its allocations are made to fail as well as those of the
    // creation.
    if (outcome == kob_success) outcome = capture(made, result);
    EXPECT_EQ(outcome != kob_success, heap.has_failed());
    // After a failed creation this is called with null, which destroying must accept.
    kob_panorama_destroy(made);
    EXPECT_EQ(runtime.live_objects() + runtime.live_devices(), 0);
  });
}

}  // namespace
}  // namespace kob::test
