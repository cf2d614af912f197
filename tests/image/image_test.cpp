/*
 * Checks how image records are created, reused, copied, sampled and mirrored, and how damaged or
 * overlapping ones are refused. A record either owns its buffer or is a view into another's
 * memory, so many cases ask whether an operation would free or overwrite bytes that its source
 * still reads. Heap and log doubles make a failed allocation and its message visible.
 */
#include <gtest/gtest.h>

#include "image/owned_image.h"
#include "tests/support/heap_monitor.h"
#include "tests/support/log_capture.h"
#include "tests/support/picture.h"

namespace kob {
namespace {

using test::checksum;
using test::picture;

constexpr kob_image_format nv12 = kob_image_format_nv12;
constexpr kob_image_format gray = kob_image_format_gray;
constexpr kob_image_format rgba = kob_image_format_rgba32;

// A stride of 0 means the row size rounded up to 16, so 100 gray pixels get 112. A stride that is
// too short is raised, from 200 to 400 for RGBA, and a longer one is kept. NV12 takes half as much
// again: 112 * 50 * 3 / 2 = 8400. The refused sizes do not fit an int.
TEST(Image, CreateFollowsTheStrideAndSizeRules) {
  const struct {
    int width, height, stride, format, result, made_stride, size;
  } cases[] = {
      {100, 50, 0, gray, kob_success, 112, 5600},
      {100, 50, 0, nv12, kob_success, 112, 8400},
      {100, 50, 200, rgba, kob_success, 400, 20000},
      {100, 50, 512, rgba, kob_success, 512, 25600},
      {16, 5, 16, nv12, kob_success, 16, 120},
      {-1, 5, 0, gray, kob_err_invalid_argument},
      {40000, 40000, 0, nv12, kob_err_invalid_argument},
      {INT32_MAX, 0, 0, rgba, kob_err_invalid_argument},
      {4, 4, 0, 6, kob_err_not_supported},
  };
  for (const auto& c : cases) {
    owned_image image;
    EXPECT_EQ(kob_image_create(image.get(), c.width, c.height, c.stride, c.format, 0), c.result);
    EXPECT_EQ(image->stride, c.made_stride);
    EXPECT_EQ(image->size, c.size);
    // Buffers start on a page of 4096 bytes. The null pointer after a refusal passes this check
    // too.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(image->data) % 4096, 0u);
  }
}

TEST(Image, RecreateKeepsAMatchingBufferAndTheRotation) {
  test::heap_monitor heap;
  test::log_capture log;
  owned_image image;
  ASSERT_EQ(kob_image_create(image.get(), 10, 10, 32, gray, 90), kob_success);
  // A stride of 0 accepts the existing 32, so the buffer stays and the count remains at one
  // allocation.
  EXPECT_EQ(kob_image_recreate(image.get(), 10, 10, 0, gray), kob_success);
  EXPECT_EQ(heap.allocations(), 1);
  EXPECT_EQ(kob_image_recreate(image.get(), 10, 12, 0, gray), kob_success);
  EXPECT_EQ(image->rotation, 90);

  // The old buffer does not survive a failed replacement, so no block is left.
  heap.fail_allocation(0);
  EXPECT_EQ(kob_image_recreate(image.get(), 10, 14, 0, gray), kob_err_nomem);
  EXPECT_EQ(heap.live_blocks(), 0u);
  EXPECT_EQ(log.take_errors().at(0),
            "KOB_EXCEPTION(kob_err_nomem) from image->data = (uint8_t*)kob_malloc_aligned("
            "image->size, 0x1000) @ kob_image_create()");
}

// A size of 0 states nothing and is not held against the record. For 8 by 4 NV12 with stride 10,
// the luma ends at 3 * 10 + 8 = 38 and the chroma at 40 + 10 + 8 = 58, so 57 is enough for the
// first plane alone and 37 for neither. The 22 for 5 by 3 is 15 * 3 / 2 rounded down.
TEST(Image, UnsoundRecordsAreToldFromTrustedOnes) {
  // One byte stands for the whole picture, so the check has to decide from the numbers without
  // reading pixels.
  uint8_t pixel = 0;
  const struct {
    int size, width, height, format, stride;
    bool luma, all;
  } cases[] = {
      {0, 8, 4, nv12, 0, true, true},         {58, 8, 4, nv12, 10, true, true},
      {57, 8, 4, nv12, 10, true, false},      {37, 8, 4, nv12, 10, false, false},
      {22, 5, 3, nv12, 5, true, true},        {47, 8, 4, kob_image_format_yv12, 8, true, false},
      {0, 8, 4, rgba, 31, false, false},      {0, 8, 4, gray, -8, false, false},
      {-1, 8, 4, gray, 8, false, false},      {0, 8, 0, gray, 8, false, false},
      {0, 1 << 30, 1, rgba, 0, false, false}, {0, 8, 1 << 20, gray, 1 << 20, false, false},
  };
  for (const auto& c : cases) {
    const kob_image image = {&pixel, c.size, c.width, c.height, c.format, c.stride, 0};
    EXPECT_EQ(is_sound(image, touching::first_plane), c.luma) << &c - cases;
    EXPECT_EQ(is_sound(image), c.all) << &c - cases;
  }
}

TEST(Image, CopiesEveryPlaneAndNoPadding) {
  for (kob_image_format format = 0; format < 6; ++format) {
    picture src = picture::noise(8, 6, format);
    src->rotation = 180;
    picture padded(8, 6, format, 4);
    ASSERT_EQ(kob_image_copy(src.get(), padded.get()), kob_success);
    // The first byte after the row is still 0, so the copy did not write into the padding.
    EXPECT_EQ(*padded.pixel(8, 0), 0);

    owned_image clone;
    ASSERT_EQ(kob_image_clone(padded.get(), clone.get()), kob_success);
    EXPECT_EQ(clone->stride, padded->stride);
    // The 180 was set on the source and has to come through both the copy and the clone.
    EXPECT_EQ(clone->rotation, 180);
    EXPECT_EQ(picture(*clone).bytes(), src.bytes());
  }
  EXPECT_EQ(kob_image_copy(picture(4, 4, rgba).get(), picture(4, 4, gray).get()),
            kob_err_invalid_argument);
}

TEST(Image, SamplesTheLumaOfEveryFormat) {
  const picture colour = picture::noise(142, 10, rgba);
  const picture expected = colour.converted(nv12);
  for (const int format : {0, 1, 3, 4, 5}) {
    for (const int step : {1, 3}) {
      owned_image luma;
      ASSERT_EQ(kob_image_sample_gray(luma.get(), colour.converted(format, 2).get(), step),
                kob_success);
      // An incomplete step at the end is dropped: at step 3, 142 by 10 becomes 47 by 3. Each
      // result pixel is one source pixel, not an average.
      ASSERT_EQ(luma_plane(*luma).bounds(), (kob_rect{0, 0, 142 / step, 10 / step}));
      for (int i = 0; i < luma->width * luma->height; ++i) {
        const int x = i % luma->width, y = i / luma->width;
        ASSERT_EQ(luma_plane(*luma).at(x, y), *expected.pixel(x * step, y * step)) << format;
      }
    }
  }
}

TEST(Image, IsNeverFreedUnderItsOwnReader) {
  owned_image image;
  ASSERT_EQ(kob_image_clone(picture::noise(8, 8, nv12).get(), image.get()), kob_success);
  const uint32_t before = checksum(*image);
  const kob_image view = {image->data + 8, 0, 4, 4, gray, 8, 0};

  // These four would have to replace the buffer that their source reads, so they are refused
  // before anything is freed.
  EXPECT_EQ(kob_image_convert_to_rgba(image.get(), image.get()), kob_err_invalid_argument);
  EXPECT_EQ(kob_image_sample_gray(image.get(), image.get(), 2), kob_err_invalid_argument);
  EXPECT_EQ(kob_image_convert_to_gray(&view, image.get()), kob_err_invalid_argument);
  EXPECT_EQ(kob_image_clone(&view, image.get()), kob_err_invalid_argument);
  // Here source and destination already agree in place and layout, so the calls succeed and leave
  // the bytes as they are.
  EXPECT_EQ(kob_image_convert_to_nv12(image.get(), image.get()), kob_success);
  EXPECT_EQ(kob_image_sample_gray(image.get(), image.get(), 1), kob_success);
  EXPECT_EQ(kob_image_clone(image.get(), image.get()), kob_success);
  kob_image luma = {image->data, 0, 8, 8, gray, 8, 0};
  EXPECT_EQ(kob_image_sample_gray(&luma, image.get(), 1), kob_success);
  EXPECT_EQ(checksum(*image), before);

  // The view starts at byte 8, just past the single row that the height now admits, so the overlap
  // has to be judged by the buffer's size.
  image.get()->height = 1;  // the buffer still reaches as far as the view
  EXPECT_EQ(kob_image_clone(&view, image.get()), kob_err_invalid_argument);
}

TEST(Image, AViewThatKeepsTheSizeOfItsFrameLeavesItsNeighbourFree) {
  std::vector<uint8_t> frames(2 * 16, 7);
  // The view reads 4 * 2 bytes, 8 to 15, though its size of 16 would reach into the next frame at
  // byte 16. For a source, the rows that are read count and not the stated size.
  const kob_image lower_half = {&frames[8], 16, 4, 2, gray, 4, 0};
  kob_image next_frame = {&frames[16], 16, 4, 2, gray, 4, 0};
  EXPECT_EQ(kob_image_sample_gray(&next_frame, &lower_half, 1), kob_success);
}

TEST(Image, MirrorsWholePixelsAndChromaPairs) {
  std::vector<uint8_t> bytes = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  kob_image image = {bytes.data(), 12, 4, 2, nv12, 4, 0};
  EXPECT_EQ(kob_image_hflip(&image), kob_success);
  // The chroma row 9, 10, 11, 12 becomes 11, 12, 9, 10: the pairs change places, but U stays
  // before V.
  EXPECT_EQ(bytes, (std::vector<uint8_t>{4, 3, 2, 1, 8, 7, 6, 5, 11, 12, 9, 10}));
  // The same bytes now serve as three RGBA pixels. The outer two change places and the middle one
  // stays.
  image = {bytes.data(), 12, 3, 1, rgba, 12, 0};
  EXPECT_EQ(kob_image_hflip(&image), kob_success);
  EXPECT_EQ(bytes, (std::vector<uint8_t>{11, 12, 9, 10, 8, 7, 6, 5, 4, 3, 2, 1}));
  image.format = kob_image_format_yuy2;
  EXPECT_EQ(kob_image_hflip(&image), kob_err_not_supported);
}

}  // namespace
}  // namespace kob
