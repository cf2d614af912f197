/*
 * Compares the cascade classifier with a plain reference that rates one window at a time. level_of
 * turns a noise picture into a level with its code map, run scans it with the classifier, and
 * plain_scan scans the same map with the same model tables. Hits must agree in order as well as in
 * content. Further tests check the code map itself, the symmetry of the pose models and the
 * refusal of angles without a model.
 */
#include "module/engines/face_detection/cascade_classifier.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

#include "module/engines/face_detection/pose.h"
#include "tests/support/log_capture.h"
#include "tests/support/picture.h"

namespace kob::face_detection {
namespace {

using test::picture;
using hits = std::vector<classifier_face>;

scaled_image level_of(const picture& gray) {
  scaled_image level;
  // The target size is the picture's own, so positions in the level and the picture are the same.
  EXPECT_EQ(level.create(luma_plane(*gray), {gray->width, gray->height}), kob_success);
  return level;
}

hits run(cascade_classifier& classifier, const scaled_image& level) {
  scan_memory memory;
  hit_list found;
  EXPECT_EQ(classifier.run(level, memory, found), kob_success);
  return {found.begin(), found.end()};
}

// Compares the eight pixels at distance 2, clockwise from the top left, with their mean. Pixels
// within 2 of the border lack a full ring and get code 0.
uint8_t plain_code(plane<const uint8_t> gray, int x, int y) {
  if (x < 2 || y < 2 || x >= gray.width - 2 || y >= gray.height - 2) return 0;
  const std::array<int, 8> around = {
      gray.at(x - 2, y - 2), gray.at(x, y - 2), gray.at(x + 2, y - 2), gray.at(x + 2, y),
      gray.at(x + 2, y + 2), gray.at(x, y + 2), gray.at(x - 2, y + 2), gray.at(x - 2, y)};
  // The sum starts at 1, so a sum of 87 gives 88 >> 3 = 11 where plain division gives 10.
  const int mean = std::accumulate(around.begin(), around.end(), 1) >> 3;
  uint8_t code = 0;
  // A pixel equal to the mean leaves its bit clear, so a flat area has code 0.
  for (int bit = 0; bit < 8; ++bit) code |= (around[bit] > mean) << bit;
  return code;
}

// The coarse-to-fine scan, one window at a time.
class plain_scan {
 public:
  // A window is 32 wide and high, so a map 34 wide has 34 - 31 = 3 window columns. Each feature
  // owns 256 table entries, one for each code.
  plain_scan(const pose_model& model, plane<const uint8_t> map)
      : model_(model),
        map_(map),
        width_(map.width - 31),
        height_(map.height - 31),
        tables_(model.shape.num_features() * 256) {
    model.copy_tables(tables_.data());
  }

  hits find() const {
    hits found;
    // Below 4 positions in either direction every window is tried; otherwise a coarse grid finds
    // the seeds. Both ways yield windows that passed stage 1, but neighbours added by refined have
    // not been put to stage 0.
    for (const auto [x, y] : width_ < 4 || height_ < 4 ? every_window() : refined(seeds())) {
      if (passes(2, x, y) && passes(3, x, y) && passes(4, x, y)) {
        // A lower score is better: a sum at the threshold gives 1024 and half of it 512.
        found.push_back({x, y, sum(4, x, y) * 1024 / model_.shape.thresholds[4]});
      }
    }
    return found;
  }

 private:
  using points = std::vector<kob_point>;

  int sum(int stage, int x, int y) const {
    const auto& sizes = model_.shape.feature_sizes;
    // Features are stored stage after stage. With sizes 3, 4, 5, stage 2 starts at feature 7.
    const int first = std::accumulate(sizes.begin(), sizes.begin() + stage, 0);
    int total = 0;
    for (int i = first; i < first + sizes[stage]; ++i) {
      const kob_point at = model_.position(i);
      total += tables_[i * 256 + map_.at(x + at.x, y + at.y)];
    }
    return total;
  }

  bool passes(int stage, int x, int y) const {
    // The bounds come first because seeds and neighbours can lie outside, where sum would read
    // beyond the map.
    return x >= 0 && y >= 0 && x < width_ && y < height_ &&
           sum(stage, x, y) <= model_.shape.thresholds[stage];
  }

  points every_window() const {
    points all;
    for (int y = 0; y < height_; ++y) {
      for (int x = 0; x < width_; ++x) {
        if (passes(0, x, y) && passes(1, x, y)) all.push_back({x, y});
      }
    }
    return all;
  }

  // Tries stage 0 on every fourth row and column, and around each pass tries the windows 2 away.
  // Neighbouring grid points share some of these, such as x = 2 from columns 0 and 4, so listed
  // keeps the first. Going through y before the columns keeps the list in rising y, which refined
  // relies on.
  points seeds() const {
    points list;
    std::set<std::pair<int, int>> listed;
    for (int row = 0; row < height_; row += 4) {
      for (int y = row - 2; y <= row + 2; y += 2) {
        for (int column = 0; column < width_; column += 4) {
          if (!passes(0, column, row)) continue;
          for (int x = column - 2; x <= column + 2; x += 2) {
            if (passes(0, x, y) && listed.emplace(x, y).second) list.push_back({x, y});
          }
        }
      }
    }
    return list;
  }

  // Puts seeds to stage 1 and then tries the 3 x 3 windows around each that passes. Seeds are 2
  // apart, so neighbours overlap in one row or column: seeds at x = 4 and 6 both reach 5. The
  // order of the loops is the order of the hits, which the test compares.
  points refined(const points& seeds) const {
    points list;
    std::set<int> above;
    std::set<int> below;
    std::array<int, 3> last{};
    // Low enough that the first seed starts a new row and finds no row 2 above it.
    int row = -9;
    for (const auto [x, y] : seeds) {
      if (y > row) {
        // The windows below the previous seed row are those above this one when the rows are 2
        // apart; otherwise nothing is shared.
        above = y == row + 2 ? below : std::set<int>();
        below.clear();
        last.fill(-1);
        row = y;
      }
      if (!passes(1, x, y)) continue;
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
          // Skips a window already kept from the row above or from the seed just to the left. last
          // holds one column for each of the three rows.
          const bool repeat =
              (dy < 0 && above.contains(x + dx)) || (dx < 0 && x - 1 == last[dy + 1]);
          if (repeat || !passes(1, x + dx, y + dy)) continue;
          list.push_back({x + dx, y + dy});
          if (dx > 0) last[dy + 1] = x + 1;
          if (dy > 0) below.insert(x + dx);
        }
      }
    }
    return list;
  }

  pose_model model_;
  plane<const uint8_t> map_;
  int width_;
  int height_;
  std::vector<uint8_t> tables_;
};

TEST(CodeMap, EqualsThePlainLoop) {
  for (const int width : {32, 67, 130}) {
    const picture gray = picture::noise(width, 35, kob_image_format_gray, 3);
    const scaled_image level = level_of(gray);
    for (int y = 0; y < gray->height; ++y) {
      for (int x = 0; x < width; ++x) {
        ASSERT_EQ(level.mlbp().at(x, y), plain_code(luma_plane(*gray), x, y)) << x << ", " << y;
      }
    }
  }
}

// Random tables whose stages pass about half of all windows give the scan far more to get wrong
// than trained ones do.
TEST(CascadeClassifier, ReportsWhatThePlainScanDoesInTheSameOrder) {
  const cascade_shape shape = {"random", 0, 0, {3, 4, 5, 6, 260}, {370, 520, 680, 800, 33300}};
  std::mt19937 random(1);
  std::vector<uint8_t> stored(shape.stored_bytes());
  for (int i = 0; i < shape.stored_bytes(); ++i) {
    // The first two bytes of each feature are its position. The range 2..29 keeps it off the
    // border of the 32-pixel window, where codes need pixels outside.
    stored[i] = i < 2 * shape.num_features() ? 2 + random() % 28 : random() % 256;
  }
  const pose_model model = {shape, stored.data()};
  cascade_classifier classifier;
  ASSERT_EQ(classifier.construct(model), kob_success);

  // Width 34 gives 3 window columns and so the full scan, while 35 gives 4 and just reaches the
  // coarse one.
  for (const auto [width, height] : {kob_point{34, 131}, {35, 90}, {96, 61}, {170, 54}}) {
    const scaled_image level = level_of(picture::noise(width, height, kob_image_format_gray));
    const hits expected = plain_scan(model, level.mlbp()).find();
    // Two empty lists would agree without proving anything.
    EXPECT_FALSE(expected.empty());
    EXPECT_EQ(run(classifier, level), expected) << width << " x " << height;
  }
}

// Every pose rates a window as the mirrored and the turned pose rate its mirror image and its turn.
TEST(PoseModels, AreMirrorsAndQuarterTurnsOfEachOther) {
  const picture window = picture::noise(32, 32, kob_image_format_gray);
  picture mirrored = window;
  picture turned = window;
  for (int y = 0; y < 32; ++y) {
    // Pixel (0, 0) goes to (31, 0) in both pictures: the one is mirrored left to right, the other
    // turned clockwise.
    for (int x = 0; x < 32; ++x) {
      *mirrored.pixel(31 - x, y) = *turned.pixel(31 - y, x) = *window.pixel(x, y);
    }
  }
  // Sums the features of all stages for the single window at the origin, without thresholds.
  // Mirroring and turning leave the mean of a ring unchanged and merely reorder the bits of a
  // code, so the totals can agree exactly.
  const auto total = [](int rop, int rip, const picture& gray) {
    const pose_model model = model_of_pose(rop, normalize_angle_360(rip));
    std::vector<uint8_t> tables(model.shape.num_features() * 256);
    model.copy_tables(tables.data());
    int sum = 0;
    for (int i = 0; i < model.shape.num_features(); ++i) {
      const kob_point at = model.position(i);
      sum += tables[i * 256 + plain_code(luma_plane(*gray), at.x, at.y)];
    }
    return sum;
  };
  for (const int rop : {-90, 0, 90}) {
    for (int rip = 0; rip < 360; rip += 30) {
      SCOPED_TRACE(testing::Message() << rop << ", " << rip);
      EXPECT_EQ(total(rop, rip + 90, turned), total(rop, rip, window));
      if (rop == 0 && rip % 90 == 0) continue;  // a model that is its own mirror only roughly
      EXPECT_EQ(total(-rop, -rip, mirrored), total(rop, rip, window));
    }
  }
}

TEST(CascadeClassifier, RefusesAnglesThatAreNoPose) {
  test::log_capture log;
  cascade_classifier classifier;
  // The angles are not reduced first: 360 and -30 are refused though 0 and 330 name the same
  // directions.
  for (const auto [rop, rip] : {fd_job{45, 0}, {0, 45}, {0, 360}, {0, -30}}) {
    EXPECT_EQ(classifier.construct(rop, rip), kob_err_invalid_argument);
    EXPECT_EQ(log.take_errors().size(), 1u);
  }
}

}  // namespace
}  // namespace kob::face_detection
