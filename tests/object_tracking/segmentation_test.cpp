#include <gtest/gtest.h>

#include <cctype>
#include <string_view>

#include "image/layout.h"
#include "module/engines/object_tracking/seed_box.h"
#include "module/engines/object_tracking/segmentation/region_shape.h"
#include "module/engines/object_tracking/segmentation/seed_segmenter.h"
#include "module/engines/object_tracking/segmentation/slic_superpixels.h"
#include "tests/object_tracking/scene.h"

namespace kob::object_tracking {
namespace {

// Red on black.
picture with_patch(int width, int height, const otrecti& patch, kob_image_format format) {
  picture rgba(width, height, kob_image_format_rgba32);
  for (int y = patch.y; y < patch.bottom(); ++y) {
    for (int x = patch.x; x < patch.right(); ++x) *rgba.pixel(x, y) = 255;
  }
  return rgba.converted(format);
}

TEST(Superpixels, FollowAnEdgeAlikeInBothFormats) {
  constexpr otrecti patch = {38, 30, 52, 56};
  std::vector<std::vector<int>> label_maps;
  for (const kob_image_format format : both_formats) {
    slic_superpixels superpixels;
    ASSERT_EQ(slic_run(frame_of(*with_patch(120, 120, patch, format)), superpixels),
              segmentation_result::success);
    EXPECT_NEAR(superpixels.count(), 25, 5);
    std::vector<int>& labels = label_maps.emplace_back();
    for (int i = 0; i < 120 * 120; ++i) {
      const int x = i % 120, y = i / 120;
      const bool is_red =
          superpixels.colors[labels.emplace_back(superpixels.label_at(x, y))].v > 56;
      ASSERT_EQ(is_red, rect_overlap_area(patch, {x, y, 1, 1}) == 1) << x << ", " << y;
    }
  }
  EXPECT_EQ(label_maps[0], label_maps[1]);
}

TEST(RegionShape, FitsABoxAndTellsObjectsFromBandsAndSpecks) {
  const auto shape_of = [](const otrecti& area) {
    region_moments moments;
    for (int i = 0; i < area_of(area); ++i) {
      moments.add(area.x + i % area.width, area.y + i / area.width);
    }
    return moments.shape(320, 180);
  };
  EXPECT_TRUE(shape_of({100, 50, 60, 40}).valid);
  EXPECT_EQ(shape_of({100, 50, 60, 40}).box, (otrecti{96, 47, 68, 46}));
  EXPECT_EQ(shape_of({260, 0, 60, 40}).box, (otrecti{256, 0, 64, 46}));
  EXPECT_FALSE(shape_of({0, 50, 200, 30}).valid);
  EXPECT_FALSE(shape_of({100, 50, 30, 40}).valid);
}

// A row of tiles of 24 × 24 pixels across a gray image of 8 × 6 tiles. All tiles share luma and red
// difference; a tile's blue difference lies as many steps from the seed's as its letter from 'a',
// and so does its colour: 'F' is 5 away, 'k' 10. '.' is 40 away, '@' is the seed. A tile whose
// neighbours all differ from it is a superpixel of its own.
constexpr int tile = 24;  // pixels

picture tiled(std::string_view middle_row) {
  picture image(8 * tile, 6 * tile, nv12);
  const plane<uint8_t> chroma = chroma_plane(*image);
  for (int y = 0; y < image->height; ++y) {
    for (int x = 0; x < image->width; ++x) {
      const char symbol = y / tile == 2 ? middle_row[x / tile] : '.';
      const int offset = symbol == '.' ? 40 : symbol == '@' ? 0 : std::tolower(symbol) - 'a';
      *image.pixel(x, y) = 128;
      chroma.at(x & ~1, y / 2) = 100 + offset;
      chroma.at(x | 1, y / 2) = 128;
    }
  }
  return image;
}

// The box of the tiles that are not in lower case.
otrecti box_of_region(std::string_view middle_row) {
  region_moments moments;
  for (int y = 2 * tile; y < 3 * tile; ++y) {
    for (int x = 0; x < 8 * tile; ++x) {
      const char symbol = middle_row[x / tile];
      if (symbol != '.' && !std::islower(symbol)) moments.add(x, y);
    }
  }
  return moments.shape(8 * tile, 6 * tile).box;
}

// The strongest contrast, 40, caps the threshold T at 4, and most superpixels meet their like, so T
// lies at its floor of 5: a tile joins when it is less than 1.5 T = 7.5 from the seed's colour, and
// at most two rings of neighbours away from the seed.
TEST(SeedSegmenter, GrowsTwoRingsOfTilesCloseToTheSeedsColour) {
  for (const std::string_view row : {
           "..F@k...",  // 5 is near enough, 10 is not
           ".@CDe...",  // two rings and no third
           "..@Gm...",  // 12 from the seed, though only 6 from the tile before
       }) {
    const picture image = tiled(row);
    const int seed_tile = static_cast<int>(row.find('@'));
    region_shape region;
    ASSERT_EQ(seed_segmenter_run(frame_of(*image), {seed_tile * tile + 5, 2 * tile + 17}, region),
              segmentation_result::success);
    EXPECT_EQ(region.box, box_of_region(row)) << row;
  }
}

TEST(SeedBox, HugsTheObjectOrFallsBackToASquare) {
  constexpr otrecti patch = {300, 200, 150, 110};
  for (const kob_image_format format : both_formats) {
    otrecti box;
    ASSERT_EQ(find_seed_box(frame_of(*with_patch(640, 480, patch, format)), {370, 260}, box),
              kob_success);
    EXPECT_GT(get_intersect_ratio(box, patch), 0.7f);

    const picture speck = with_patch(640, 480, {0, 0, 48, 48}, format);
    ASSERT_EQ(find_seed_box(frame_of(*speck), {5, 5}, box), kob_success);
    EXPECT_EQ(box, (otrecti{0, 0, 64, 64}));
  }
}

}  // namespace
}  // namespace kob::object_tracking
