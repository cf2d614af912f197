// What a montage looks like, through the public interface.
#include <gtest/gtest.h>

#include "kob/image_montage.h"
#include "module/engines/image_montage/rgba_view.h"
#include "tests/support/handle.h"
#include "tests/support/heap_monitor.h"
#include "tests/support/picture.h"

namespace kob::image_montage {
namespace {

using test::picture;
using rects = std::vector<kob_rect>;

constexpr kob_image_format rgba = kob_image_format_rgba32;

// Builds a handle holding both pictures and their object lists, which a test can then run several
// times. The checks are EXPECT because gtest's ASSERT needs a function that returns void.
test::handle<kob_image_montage> loaded(const picture& main_image, const rects& main_objects,
                                       const picture& sub_image, const rects& sub_objects) {
  auto handle = KOB_HANDLE(image_montage);
  EXPECT_EQ(kob_image_montage_set_main_image(handle.get(), main_image.get(), main_objects.data(),
                                             main_objects.size()),
            kob_success);
  EXPECT_EQ(kob_image_montage_set_sub_image(handle.get(), sub_image.get(), sub_objects.data(),
                                            sub_objects.size()),
            kob_success);
  return handle;
}

// Replaces the first object by the first.
picture montage(const picture& main_image, const rects& main_objects, const picture& sub_image,
                const rects& sub_objects) {
  const auto handle = loaded(main_image, main_objects, sub_image, sub_objects);
  // The copy supplies only size and format. Zeroing it means that a pixel the run leaves unwritten
  // shows up as black instead of passing by chance.
  picture result = main_image;
  std::ranges::fill(result.bytes(), 0);
  EXPECT_EQ(kob_image_montage_run(handle.get(), 0, 0, result.get()), kob_success);
  return result;
}

picture flat(int width, int height, uint8_t value) {
  picture result(width, height, rgba);
  std::ranges::fill(result.bytes(), value);
  return result;
}

// Slow waves of colour between 0 and 191.
picture smooth(int width, int height) {
  // One random knot for every 128 pixels, plus two: a width of 451 gives 451 / 128 + 2 = 5.
  picture knots = picture::noise(width / 128 + 2, height / 128 + 2, rgba);
  // 255 * 3 / 4 is 191, which leaves room to add the 25 or 30 levels used below without
  // saturating.
  for (uint8_t& value : knots.bytes()) value = value * 3 / 4;
  return knots.resized(width, height);
}

picture brightened(picture image, int levels) {
  for (uint8_t& value : image.bytes()) value = saturate_to_byte(value + levels);
  return image;
}

// The largest one, of R, G and B.
int colour_difference(const picture& a, const picture& b) {
  int largest = 0;
  for (size_t i = 0; i < a.bytes().size(); ++i) {
    // The fourth byte of a pixel is alpha and is left out. b must hold at least as many bytes as
    // a, whose size sets the loop.
    if (i % pixel_bytes != 3) largest = std::max(largest, std::abs(a.bytes()[i] - b.bytes()[i]));
  }
  return largest;
}

picture part(const picture& image, const kob_rect& area) { return image.cropped(exclusive(area)); }

TEST(Montage, EvensOutAChangeOfExposure) {
  for (const auto& [width, height] : {kob_point{46, 47}, {93, 92}, {301, 184}}) {
    // The margin is a quarter of the object: width 46 gives left = 11, a scene 68 wide and an
    // object from 11 to 56, since the edges of a kob_rect are inclusive.
    const int left = width / 4;
    const int top = height / 4;
    const picture scene = smooth(width + 2 * left, height + 2 * top);
    const rects object = {{left, top, left + width - 1, top + height - 1}};
    // Both pictures show the same scene, 30 levels apart, so a perfect correction gives the scene
    // back.
    EXPECT_LE(colour_difference(montage(scene, object, brightened(scene, 30), object), scene), 4)
        << width;
  }
}

TEST(Montage, BringsTheObjectInTheLightOfTheMainImage) {
  const picture scene = smooth(200, 160);
  const kob_rect object = {50, 40, 149, 119};
  picture with_object = scene;
  with_object.paste(flat(100, 80, 200), object.left, object.top);
  // The object is 200 in the main image's light and 225 in the picture it is taken from; it must
  // come out at 200 again, within 2 levels.
  const picture result = montage(scene, {object}, brightened(with_object, 25), {object});

  const kob_rect core = {51, 41, 149, 119};  // resampling softens the first row and column
  EXPECT_LE(colour_difference(part(result, core), part(with_object, core)), 2);
}

TEST(Montage, ChangesOnlyColoursInsideTheSearchRegion) {
  const picture scene = picture::noise(90, 70, rgba, 5, 1);
  picture result =
      montage(scene, {{20, 20, 70, 50}}, picture::noise(40, 40, rgba, 0, 2), {{10, 5, 30, 39}});
  for (int y = 15; y < 56;
       ++y) {  // the region is (10, 14) to (80, 56), and its rim is never inside
    // Only the three colour bytes are put back, so the comparison below still checks alpha over
    // the whole picture.
    for (int x = 11; x < 80; ++x) std::copy_n(scene.pixel(x, y), 3, result.pixel(x, y));
  }
  EXPECT_EQ(result.bytes(), scene.bytes());
}

TEST(Montage, GoesRoundTheOtherObjectsOfEitherImage) {
  const kob_rect object = {40, 40, 140, 140};
  const kob_rect neighbour = {0, 70, 34, 100};  // reaches 15 pixels into the search region
  const picture empty = flat(180, 180, 100);
  picture crowded = empty;
  crowded.paste(flat(8, 21, 160), 24,
                75);  // within the neighbour, so the cheapest way is behind it

  // Without a mark the bright block counts as background and is replaced; marked as an object, on
  // the next line, it has to survive.
  EXPECT_EQ(colour_difference(montage(crowded, {object}, empty, {object}), empty), 0);
  EXPECT_EQ(colour_difference(montage(crowded, {object, neighbour}, empty, {object}), crowded), 0);

  const picture twice = crowded.resized(360, 360);
  const rects doubled = {{80, 80, 280, 280}, {0, 140, 68, 200}};
  // Now the block is in the sub image and comes along with the object, leaving 160 - 100 = 60,
  // unless the neighbour is marked there too.
  EXPECT_EQ(colour_difference(montage(empty, {object}, twice, {doubled[0]}), empty), 60);
  EXPECT_EQ(colour_difference(montage(empty, {object}, twice, doubled), empty), 0);
}

TEST(Montage, TakesAnObjectOfOnePixelIntoTheCornerOfTheImage) {
  // The single pixel is stretched over 20 by 20, and the second sub object covers the whole sub
  // image, the chosen pixel included.
  const picture result =
      montage(flat(30, 30, 100), {{10, 10, 29, 29}}, flat(3, 3, 140), {{1, 1, 1, 1}, {0, 0, 2, 2}});
  // The image's edge has nothing to meet, so the colour holds there and fades towards the seam.
  EXPECT_NEAR(*result.pixel(28, 28), 140, 2);
  EXPECT_NEAR(*result.pixel(8, 8), 100, 2);
}

TEST(Montage, KeepsItsPinnedChecksumsAfterAnyEarlierRun) {
  const picture portrait = picture::photo("astronaut");
  const auto handle = loaded(portrait, {{175, 70, 275, 185}, {60, 170, 400, 470}},
                             picture::photo("grace_hopper"), {{165, 110, 360, 330}});
  picture result = portrait;
  // The second round runs object 0 after object 1, in a buffer that still holds the other result,
  // so state carried over between runs would show in a checksum.
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(kob_image_montage_run(handle.get(), 0, 0, result.get()), kob_success);
    EXPECT_EQ(test::checksum(*result), 4206352984u);
    EXPECT_EQ(kob_image_montage_run(handle.get(), 1, 0, result.get()), kob_success);
    EXPECT_EQ(test::checksum(*result), 2208465319u);
  }
}

TEST(Montage, NeedsAtMostFortyBytesPerPixelOfTheRegion) {
  picture scene = picture::photo("astronaut");
  for (const int span : {45, 360}) {
    const rects objects = {{75, 75, 75 + span, 75 + span}, {0, 0, 70, 70}};
    const auto handle = loaded(scene, objects, picture::noise(512, 512, rgba), objects);
    const test::heap_monitor heap;
    EXPECT_EQ(kob_image_montage_run(handle.get(), 0, 0, scene.get()), kob_success);
    // Span 45 means 46 pixels and a margin of 9 on each side, 64 in all, which allows 40 * 64 * 64
    // = 163840 bytes.
    const size_t side = span + 1 + 2 * (span / 5);
    EXPECT_LE(heap.peak_bytes(), 40 * side * side);
  }
}

}  // namespace
}  // namespace kob::image_montage
