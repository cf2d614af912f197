// The GPU engine as a caller sees it.
#include <malloc.h>

#include "tests/skin_smoothing_gpu/fixture.h"
#include "tests/support/handle.h"
#include "tests/support/heap_monitor.h"
#include "tests/support/log_capture.h"
#include "tests/support/measures.h"

namespace kob::test {
namespace {

// Drives the GPU engine through the public kob_skin_smoothing calls and holds its output against
// the CPU handle's, against the input or against an earlier run of its own. The first test is a
// plain TEST and so has no runtime double; the others use the fixture, whose runtime member
// records calls, counts objects and is read around the part under test. Every test makes its own
// handle, so parameters set in one do not reach another. Most handles come from the configuration
// below, and those made without it serve as the CPU reference.
const kob_config on_gpu = config_for_gpu(kob_skin_smoothing_get_default_config);

TEST(GpuSmoothingOnTheRealRuntime, SmoothsAFaceAsTheCpuDoesAndLeavesTheRest) {
  constexpr kob_rect cheek = {195, 118, 212, 132};
  constexpr kob_rect far_from_skin = {400, 440, 420, 470};
  const auto gpu = KOB_HANDLE(skin_smoothing, &on_gpu);
  const auto cpu = KOB_HANDLE(skin_smoothing);
  picture photo = picture::photo("astronaut");
  picture blue = picture::noise(120, 120, rgba32);
  for (size_t i = 0; i < blue.bytes().size(); ++i) {
    // In RGBA order this holds red and green to at most 255 / 8 = 31 and sets blue and alpha to
    // 255. The patch stays noisy, so smoothing it by mistake would change its bytes.
    blue.bytes()[i] = i % 4 < 2 ? blue.bytes()[i] / 8 : 255;
  }
  // The patch covers 120 × 120 pixels and encloses far_from_skin with a wide margin, so a map that
  // spreads a little around skin cannot reach the pixels compared below.
  photo.paste(blue, 350, 392);

  for (const kob_image_format format : {nv12, rgba32}) {
    const picture input = photo.converted(format);
    const picture result = smoothed_by(*gpu, input);
    // Closeness to the CPU result alone would not prove that anything was smoothed, hence the
    // roughness check: the cheek has to lose more than 40 % of it.
    EXPECT_GE(psnr(result, smoothed_by(*cpu, input)), 35);
    EXPECT_LT(roughness(result, cheek), 0.6 * roughness(input, cheek));
    // Both sides go through the same conversion, so unchanged NV12 pixels give equal RGBA bytes
    // and one rectangle serves both formats.
    EXPECT_EQ(result.converted(rgba32).cropped(far_from_skin).bytes(),
              input.converted(rgba32).cropped(far_from_skin).bytes());
  }
}

TEST_F(GpuSmoothing, LeavesGrayOfEveryLevelAlone) {
  const auto smoother = KOB_HANDLE(skin_smoothing, &on_gpu);
  // The limit is read from the handle, so the test follows it if it changes. At the greatest
  // strength even a small weight in the skin map would have its best chance to alter a byte.
  const kob_skin_smoothing_parameters strongest = {smoother->max_strength};
  ASSERT_EQ(kob_skin_smoothing_set_parameters(smoother.get(), &strongest), kob_success);
  for (const kob_image_format format : {nv12, rgba32}) {
    for (const auto& [u, v] : grays_that_are_not_skin) {
      const picture gray = picture::textured_gray(512, 96, format, {u, v});
      EXPECT_EQ(differing_bytes(smoothed_by(*smoother, gray), gray), 0u)
          << format << ", U " << u.low << ".." << u.high << ", V " << v.low << ".." << v.high;
    }
  }
}

TEST_F(GpuSmoothing, IgnoresRegionsAndAlphaAndWorksInPlace) {
  const auto smoother = KOB_HANDLE(skin_smoothing, &on_gpu);
  picture image = face(rgba32, 67, 45, 4);
  const picture wanted = smoothed_by(*smoother, image);
  // The wanted picture was made before this change. A run that copied alpha from its input would
  // leave the 9 here and fail both checks below.
  image.pixel(66, 44)[3] = 9;
  // Only the descriptor is copied. Its data pointer still leads to the pixels of the input, so the
  // run reads and writes one buffer through two different kob_image objects.
  kob_image same_pixels = *image;
  // One rectangle covers a small corner and the other reaches beyond the left and right edges. If
  // either limited the smoothing or were checked against the frame, the result would differ from
  // the run above or be refused.
  const kob_rect rois[] = {{2, 2, 8, 8}, {-5, 0, 900, 4}};
  ASSERT_EQ(kob_skin_smoothing_run(smoother.get(), image.get(), 2, rois, &same_pixels),
            kob_success);
  EXPECT_EQ(image.bytes(), wanted.bytes());
  EXPECT_EQ(image.pixel(66, 44)[3], 255);
}

TEST_F(GpuSmoothing, AnOddWidthLeavesNoByteOfARowUnwritten) {
  const auto smoother = KOB_HANDLE(skin_smoothing, &on_gpu);
  const picture input = face(nv12, 33, 10);
  const picture wanted = smoothed_by(*smoother, input);
  for (const int32_t size : {input->size, 0, 2 * input->size}) {  // the last as a view may have it
    picture result(33, 10, nv12);
    kob_image from = *input;
    kob_image to = *result;
    from.size = to.size = size;
    // An odd width leaves half a chroma pair at the end of the row, and the engine passes that
    // byte through from the input. Filling it in beforehand therefore gives the value that the
    // wanted picture holds.
    if (size == 0) result.bytes().back() = input.bytes().back();  // no record vouches for this one
    EXPECT_EQ(kob_skin_smoothing_run(smoother.get(), &from, 0, nullptr, &to), kob_success);
    EXPECT_EQ(result.bytes(), wanted.bytes()) << size;
  }
}

// The chroma row of an odd height's last luma row follows the layout's, where the buffer has room.
// Results start as noise, so that a byte left unwritten shows.
TEST_F(GpuSmoothing, AnOddHeightsLastChromaRowIsReadAndPassesThroughAsOnTheCpu) {
  const auto gpu = KOB_HANDLE(skin_smoothing, &on_gpu);
  const auto cpu = KOB_HANDLE(skin_smoothing);
  constexpr struct {
    int width, height, padding;
    bool full;
  } cases[] = {{64, 41, 0, true}, {64, 41, 8, true},  {100, 61, 0, true},
               {33, 27, 3, true}, {64, 41, 8, false}, {33, 27, 0, false}};
  for (const auto [width, height, padding, full] : cases) {
    SCOPED_TRACE(testing::Message() << width << " × " << height << " + " << padding << ", "
                                    << (full ? "whole" : "part of the") << " last row");
    // The face is made one row taller, hence with an even height and a complete last chroma row,
    // and is then cut to the odd height with that row whole or in part.
    const picture input = odd_frame(face(nv12, width, height + 1, padding), height, full);
    picture prefilled = picture::noise(width, height, nv12, padding, /*seed=*/7);
    // A partly present last row makes the buffer shorter than the usual layout, so the results
    // take the input's size. The loop over input->size below relies on it.
    prefilled.resize_buffer(input->size);
    picture on_gpu_result = prefilled;
    picture on_cpu_result = prefilled;
    ASSERT_EQ(kob_skin_smoothing_run(gpu.get(), input.get(), 0, nullptr, on_gpu_result.get()), 0);
    ASSERT_EQ(kob_skin_smoothing_run(cpu.get(), input.get(), 0, nullptr, on_cpu_result.get()), 0);

    EXPECT_LE(largest_difference(last_chroma_row(on_gpu_result), last_chroma_row(on_cpu_result)),
              2);
    // Row padding is the caller's, but for an odd width, whose half pairs take the input's along.
    const picture& padded = is_even(width) ? prefilled : input;
    const int stride = input->stride;
    for (int i = 0; i < input->size; ++i) {
      if (i % stride >= width) {
        ASSERT_EQ(on_gpu_result.bytes()[i], padded.bytes()[i]) << i;
      }
    }
    if (!full) continue;
    // The row is read: the smoothing carries it into the rows above.
    picture colourless_row = input;
    // For 64 × 41 this is row 41 + 20 = 61, the last chroma row. For a width of 33 only 33 / 2 * 2
    // = 32 bytes are filled, so the half pair at the end keeps its value.
    std::fill_n(colourless_row.get()->data + (height + height / 2) * stride, width / 2 * 2,
                colourless);
    const picture changed = smoothed_by(*gpu, colourless_row);
    EXPECT_GT(largest_difference(chroma_plane(*changed), chroma_plane(*on_gpu_result)), 0);
  }
}

TEST_F(GpuSmoothing, Strength0CopiesAnyFormatWithoutTheGpu) {
  const auto smoother = KOB_HANDLE(skin_smoothing, &on_gpu);
  const kob_skin_smoothing_parameters none = {0};
  kob_skin_smoothing_set_parameters(smoother.get(), &none);
  const picture input = picture::noise(10, 6, kob_image_format_yuy2, 2);
  picture result(10, 6, kob_image_format_yuy2, 2);
  // Drops the calls made while the handle was set up, so that the list checked below holds those
  // of the run alone.
  runtime.take_calls();
  EXPECT_EQ(kob_skin_smoothing_run(smoother.get(), input.get(), 0, nullptr, result.get()), 0);
  EXPECT_EQ(result.bytes(), input.bytes());
  EXPECT_EQ(runtime.take_calls(), lines{});
}

TEST_F(GpuSmoothing, ARefusedRunGivesUpTheBuffers) {
  const picture frame = face(nv12, 32, 16);
  const picture nv21(32, 16, kob_image_format_nv21);
  kob_image too_short = *frame;
  too_short.size -= 1;
  const struct {
    kob_image input;
    kob_image result;
    int num_rois;
    kob_err code;
  } cases[] = {{*frame, *frame, -1, kob_err_invalid_argument},
               {*frame, *nv21, 1, kob_err_invalid_argument},
               {too_short, too_short, 1, kob_err_invalid_argument},
               {*nv21, *nv21, 1, kob_err_not_supported}};
  const auto smoother = KOB_HANDLE(skin_smoothing, &on_gpu);
  log_capture log;
  for (auto [input, result, num_rois, code] : cases) {
    // The monitor starts anew for each case and before the good run, so the buffers which that run
    // allocates are counted. The zero below then means that the refused run released them, though
    // the handle lives on.
    const heap_monitor heap;
    const kob_rect roi{};
    smoothed_by(*smoother, frame);
    EXPECT_EQ(kob_skin_smoothing_run(smoother.get(), &input, num_rois, &roi, &result), code);
    EXPECT_EQ(log.take_errors().at(0), exception_line(code, "", "skin_smoothing_gpk_t::run"));
    EXPECT_EQ(heap.live_blocks(), 0u);
  }
}

TEST_F(GpuSmoothing, ASteadyStreamMakesNoObjectsButEvents) {
  for (const kob_image_format format : {nv12, rgba32}) {
    const auto smoother = KOB_HANDLE(skin_smoothing, &on_gpu);
    const picture input = face(format, 64, 48);
    // The first run creates what the engine keeps for this size and format, so the counts are
    // taken after it.
    const picture first = smoothed_by(*smoother, input);
    const int made = runtime.objects_made();
    const int live = runtime.live_objects();
    // A different picture and a reset come between the two runs on the same input. Equal bytes
    // afterwards show that nothing of an earlier frame leaks into a later one.
    smoothed_by(*smoother, picture::noise(64, 48, format));
    EXPECT_EQ(kob_skin_smoothing_reset(smoother.get()), kob_success);
    EXPECT_EQ(smoothed_by(*smoother, input).bytes(), first.bytes());
    // The total made is checked besides the number alive, because an object created and released
    // within a frame would leave the latter unchanged.
    EXPECT_EQ(runtime.objects_made(), made);
    EXPECT_EQ(runtime.live_objects(), live);
  }
}

TEST_F(GpuSmoothing, AThousandChangingFramesLeaveMemoryAndObjectsFlat) {
  const picture frames[] = {face(nv12, 16, 8), face(nv12, 9, 13), face(rgba32, 9, 13),
                            face(rgba32, 8, 8), face(nv12, 8, 8)};
  const heap_monitor heap;
  auto smoother = KOB_HANDLE(skin_smoothing, &on_gpu);
  const auto process_heap_after = [&](int count) {
    // Neighbouring frames differ in size or format, so the engine has to adapt at each step; 1000
    // frames go round the five 200 times.
    for (int i = 0; i < count; ++i) smoothed_by(*smoother, frames[i % std::size(frames)]);
    // The recorded calls take up memory of this process and would otherwise count as growth.
    runtime.take_calls();
    return mallinfo2().uordblks;
  };
  // The OpenCL driver below the runtime fills pools of its own over the first few hundred frames.
  const size_t process_heap = process_heap_after(1000);
  const size_t library_heap = heap.live_bytes();
  const int objects = runtime.live_objects();
  // This allows 64 bytes a frame over the second thousand, while the library's own bytes and
  // objects have to match exactly.
  EXPECT_LT(process_heap_after(1000), process_heap + 64 * 1000);  // less than a surface row each
  EXPECT_EQ(heap.live_bytes(), library_heap);
  EXPECT_EQ(runtime.live_objects(), objects);

  smoother.reset();
  // None of the counts can be negative, so a sum of zero means that each of them is zero.
  EXPECT_EQ(heap.live_blocks() + runtime.live_objects() + runtime.live_devices(), 0u);
  EXPECT_EQ(runtime.library_references(), 1) << "the runtime stays loaded";
}

}  // namespace
}  // namespace kob::test
