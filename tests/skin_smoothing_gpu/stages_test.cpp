/*
 * Checks the parts of the engine one by one: each stage against its CPU form, the skin map of
 * every method, the CPU forms without a device, and smoothing at half resolution. Most tests run
 * skin_smoothing_gpk_t with chosen settings, and the map tests have it show the map in place of
 * the picture. The half-resolution tests work below the engine, on nv12_buffer_t copies of a
 * frame. One table of sizes, with odd, tiny and padded frames, serves several of the tests.
 */
#include "module/engines/skin_smoothing/gpu/half_resolution.h"
#include "module/engines/skin_smoothing/gpu/picture_copies.h"
#include "module/engines/skin_smoothing/gpu/pipelines.h"
#include "module/engines/skin_smoothing/maps/skin_color_lut.h"
#include "tests/skin_smoothing_gpu/fixture.h"
#include "tests/support/allocation_failure.h"
#include "tests/support/log_capture.h"
#include "tests/support/measures.h"

namespace kob::test {
namespace {

// Around the sizes of a thread and of a surface's pitch, and too small for a quarter or a half.
constexpr struct {
  int width;
  int height;
  int padding;
} sizes[] = {{200, 160, 0}, {131, 67, 5}, {65, 33, 0}, {64, 32, 3}, {34, 159, 1}, {7, 6, 0},
             {4, 5, 2},     {3, 40, 0},   {40, 2, 0},  {1, 9, 0},   {120, 1, 0},  {1, 1, 0}};

// With these settings the engine's output is its skin map: the luma plane holds the weights and
// the chroma plane is colourless.
skinsmoother_settings_t map_view_by(skinmap_method_t method) {
  return {.skinmap_method = method, .blend_mode = blend_mode_t::show_map};
}

nv12_buffer_t buffer_of(const picture& frame) {
  nv12_buffer_t buffer;
  // This is EXPECT_TRUE because the ASSERT macros return without a value, which a function that
  // returns a buffer cannot do.
  EXPECT_TRUE(nv12_buffer_ensure(buffer, frame->width, frame->height, nullptr));
  copy_nv12_to_buffer(nv12_view_of(*frame), buffer);
  return buffer;
}

TEST_F(GpuSmoothing, EachStageAgreesWithItsCpuForm) {
  // One comparison object serves all sizes and both formats, so whatever it keeps has to adapt
  // from a large frame to a tiny one and back.
  stage_comparison compare;
  for (const auto [width, height, padding] : sizes) {
    for (const kob_image_format format : {nv12, rgba32}) {
      SCOPED_TRACE(testing::Message() << width << " × " << height << ", format " << format);
      for (const picture& input :
           {face(format, width, height, padding), picture::noise(width, height, format, padding)}) {
        EXPECT_LE(compare.smoothing(input), format == nv12 ? 2 : 1);
        EXPECT_EQ(compare.blend(input), 0);
        // The upscaled map is compared for NV12 only; RGBA passes here with a fixed 0.
        EXPECT_LE(format == nv12 ? compare.upscaled_map(input) : 0, 2);
      }
    }
  }
}

TEST_F(GpuSmoothing, EveryMethodMapsTheSameSkin) {
  const picture frame = face(nv12, 197, 159, 3);
  const picture wanted(frame->width, frame->height, kob_image_format_gray);
  // The reference looks up every pixel of the frame in the colour table.
  look_up_skin(nv12_view_of(*frame), luma_plane(*wanted));
  const picture no_skin(frame->width, frame->height, kob_image_format_gray);
  // The distance from a blank map gives the scale for the limits below. If it were 50 levels, a
  // method limited to 0.4 could be off by less than 20 on average, while a map that found no skin
  // would be off by the full 50 and fail.
  const double all_skin = mean_difference(luma_plane(*wanted), luma_plane(*no_skin));

  for (const skinmap_method_t method : every_skinmap_method) {
    // The table cuts sharply between this light skin and the gray beside it, which no ellipse
    // can follow.
    const double allowed = method == skinmap_method_t::lumbo ? 0.5 : 0.4;
    skin_smoothing_gpk_t engine(map_view_by(method));
    const picture shown = smoothed_by(engine, frame);
    EXPECT_LT(mean_difference(luma_plane(*shown), luma_plane(*wanted)), allowed * all_skin)
        << "method " << static_cast<int>(method);
  }
}

TEST_F(GpuSmoothing, NoMethodMapsGrayAsSkin) {
  const picture no_skin(512, 32, kob_image_format_gray);
  for (const chroma_box& tint : grays_that_are_not_skin) {
    const picture frame = picture::textured_gray(512, 32, nv12, tint);
    for (const skinmap_method_t method : every_skinmap_method) {
      skin_smoothing_gpk_t engine(map_view_by(method));
      const picture shown = smoothed_by(engine, frame);
      // A mean difference of exactly 0 leaves no room for even one pixel with a weight.
      EXPECT_EQ(mean_difference(luma_plane(*shown), luma_plane(*no_skin)), 0)
          << "method " << static_cast<int>(method) << ", U " << tint.u.low << ", V " << tint.v.low;
    }
  }
}

// Padding, or chroma that the frame does not have, would show at the right or bottom edge.
TEST_F(GpuSmoothing, AFrameOfOneSkinColourHasAFlatMapUpToItsEdges) {
  constexpr uint8_t y = 172, u = 108, v = 156;
  for (const skinmap_method_t method : every_skinmap_method) {
    skin_smoothing_gpk_t engine(map_view_by(method));
    for (const auto [width, height, padding] : sizes) {
      SCOPED_TRACE(testing::Message() << width << " × " << height << " by " << int(method));
      const picture frame(width, height, nv12, padding);
      const auto [luma, chroma] = nv12_view_of(*frame);
      fill_plane(luma, y);
      for (int row = 0; row < chroma.height; ++row) {
        // The chroma plane is walked byte by byte, with U at even positions and V at odd ones.
        for (int x = 0; x < chroma.width; ++x) chroma.at(x, row) = is_even(x) ? u : v;
      }
      const picture shown = smoothed_by(engine, frame);
      // The first weight stands for the whole map. The two planes, which still point into the
      // frame, are then overwritten with it and with colourless chroma, turning the input into the
      // expected picture.
      const uint8_t weight = *shown.pixel(0, 0);
      fill_plane(luma, weight);
      fill_plane(chroma, colourless);
      EXPECT_EQ(shown.bytes(), frame.bytes());
      // Frames with a side under 4 only have to be flat. Larger ones must also come within 24
      // levels of the table's value for this colour.
      EXPECT_TRUE(std::min(width, height) < 4 || std::abs(weight - skin_value(y, u, v)) <= 24);
    }
  }
}

TEST_F(GpuSmoothing, TheCpuFormsAloneNeedNoMoreThanTheDevice) {
  skin_smoothing_gpk_t on_gpu;
  skin_smoothing_gpk_t on_cpu(cpu_settings);
  // This engine keeps the default methods but is denied the GPU resources they need, so its run
  // has to report an error, unlike the engine above whose methods all work on the CPU.
  skin_smoothing_gpk_t lacking({.gpu_resources = false});
  for (const kob_image_format format : {nv12, rgba32}) {
    const picture input = face(format, 200, 160);
    const picture wanted = smoothed_by(on_gpu, input);
    // The refusal is set after the GPU result has been made. Neither engine below may even try to
    // create a queue, which has_failed() would reveal.
    runtime.fail_call(0, "CreateQueue");
    // A gain of 6 dB means about a quarter of the mean squared error, so the CPU result has to lie
    // much nearer to the GPU's than the unsmoothed input does.
    EXPECT_GT(psnr(smoothed_by(on_cpu, input), wanted), psnr(input, wanted) + 6);
    EXPECT_EQ(lacking.run(*input, 0, nullptr, *wanted), kob_err_general);
    EXPECT_FALSE(runtime.has_failed());
    // Lifts the refusal, so that the GPU engine can run again for the next format.
    runtime.fail_call(-1);
  }
}

TEST_F(GpuSmoothing, AMapOnTheCpuIsMadeAfterTheSmoothingHasStarted) {
  skin_smoothing_gpk_t engine({.skinmap_method = skinmap_method_t::full});
  log_capture log;
  smoothed_by(engine, face(nv12, 102, 40));  // the largest with a radius of 0, which is no failure
  // The message from average_filter_sse is a trace of the map being made on the CPU. The whole
  // list is compared, so the order counts and a further error would fail the test.
  EXPECT_EQ(log.take_errors(),
            (lines{"-------------------",
                   exception_line(kob_err_invalid_argument, "", "average_filter_sse")}));
}

TEST_F(GpuSmoothing, HalfResolutionComesNearTheFullOne) {
  for (const auto [width, height, padding] : sizes) {
    SCOPED_TRACE(testing::Message() << width << " × " << height);
    const nv12_buffer_t input = buffer_of(face(nv12, width, height));
    nv12_buffer_t full = buffer_of(picture(width, height, nv12));
    // The destination starts as noise, so that bytes left unwritten would show in the comparisons
    // below.
    nv12_buffer_t half = buffer_of(picture::noise(width, height, nv12));
    skinsmoother_settings_t settings = cpu_settings;
    settings.blend_mode = blend_mode_t::none;
    gpk_context_t context;
    ASSERT_EQ(gpk_context_prepare_size(context, {width, height}, settings), QD_SUCCESS);
    ASSERT_EQ(skinsmoother_run_preview(input, 10, false, full, context, settings), kob_success);
    // Only the third argument differs between the two runs; it selects half resolution.
    ASSERT_EQ(skinsmoother_run_preview(input, 10, true, half, context, settings), kob_success);

    nv12_buffer_t in_place = buffer_of(face(nv12, width, height));
    // Source and destination are the same buffer here. The result has to match the run with
    // separate buffers, so no pixel may be overwritten while it is still needed as input.
    ASSERT_EQ(skinsmoother_smooth_nv12_half(in_place, yuv_sigma_r_of(10), in_place), QD_SUCCESS);
    EXPECT_TRUE(std::ranges::equal(in_place.data, half.data));
    // A side of 1 would halve to 0, so such a frame is expected to come out unchanged.
    if (std::min(width, height) == 1) {
      EXPECT_TRUE(std::ranges::equal(half.data, input.data));
    } else if (std::min(width, height) > 100) {
      nv12_buffer_t unsmoothed = buffer_of(face(nv12, width, height));
      for (const auto part : {&nv12_view<uint8_t>::luma, &nv12_view<uint8_t>::chroma}) {
        // Half resolution has to remove more than a fifth of the distance between the unsmoothed
        // picture and the full-resolution result, in luma and in chroma separately.
        EXPECT_LT(mean_difference(half.view().*part, full.view().*part),
                  0.8 * mean_difference(unsmoothed.view().*part, full.view().*part));
      }
    }
  }
}

TEST_F(GpuSmoothing, HalfResolutionWithoutMemoryLeavesTheDestination) {
  const picture frame = face(nv12, 30, 22);
  const nv12_buffer_t input = buffer_of(frame);
  // The output starts equal to the input, so equality afterwards means that it was not touched. It
  // can be shared by all rounds because each failed one leaves it as it was.
  nv12_buffer_t output = buffer_of(frame);
  fail_each_allocation([&](heap_monitor& heap) {
    const int status = skinsmoother_smooth_nv12_half(input, yuv_sigma_r_of(10), output);
    EXPECT_EQ(status, heap.has_failed() ? -1 : 0);
    // This works in both directions: after a refused allocation the buffers must be equal, and
    // after the final, successful round they must differ, which proves that the smoothing wrote
    // its result.
    EXPECT_EQ(std::ranges::equal(output.data, input.data), heap.has_failed());
  });
}

}  // namespace
}  // namespace kob::test
