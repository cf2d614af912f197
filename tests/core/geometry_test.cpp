/*
 * Checks the integer trigonometry, distance and rectangle functions against floating-point
 * references and worked values. The direction tests build a direction_sum with sum_of and compare
 * its nearest degree with the circular mean that nearest_mean_degree computes in doubles. Many
 * cases sit at the ends of the 32-bit range, where a plain product, sum or negation would
 * overflow.
 */
#include "core/geometry.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <optional>
#include <span>
#include <vector>

#include "core/trigonometry.h"
#include "tests/support/circular_mean.h"

namespace kob {
namespace {

TEST(Trigonometry, FollowsTheTrueFunctionsAllRoundTheCircle) {
  for (int angle = -720; angle <= 720; ++angle) {
    // Results are fixed point with 65536 for 1.0, and may be off by one unit plus a little
    // floating-point noise.
    EXPECT_NEAR(cos_degree(angle), 65536 * std::cos(angle * std::acos(-1) / 180), 1.001) << angle;
    EXPECT_NEAR(sin_degree(angle), 65536 * std::sin(angle * std::acos(-1) / 180), 1.001) << angle;
  }
  // Fractions are dropped: 65536 * cos 45 is 46340.95 and gives 46340. At 120 degrees the result
  // is -32767, one short of the exact -32768.
  for (const auto& [angle, cosine] :
       {std::pair{0, 65536}, {1, 65526}, {45, 46340}, {89, 1143}, {-90, 0}, {120, -32767}}) {
    EXPECT_EQ(cos_degree(angle), cosine);
  }
  // INT32_MIN is -5965232 * 360 - 128, so it must reduce to -128 without being negated, which
  // would overflow.
  EXPECT_EQ(sin_degree(INT32_MIN), sin_degree(-128));
}

TEST(Trigonometry, ArctangentIsTheLastProbedDegree) {
  // Rows are y, x, degree. The fraction is dropped from the angle to the nearest axis: {1, 2} lies
  // 26.57 above the x axis and gives 26, while {3, 1} lies 18.43 from the y axis and gives 90 - 18
  // = 72. The origin counts as 90.
  const int cases[][3] = {{0, 1, 0},
                          {1, 1, 45},
                          {0, 0, 90},
                          {0, -1, 180},
                          {-1, -1, -135},
                          {-1, 1, -45},
                          {1, 2, 26},
                          {3, 1, 72},
                          {1, -3, 162},
                          {57, 1, 89},
                          {59, 1, 90},
                          {522, 1024, 27},
                          {1 << 30, 1 << 30, 45}};
  for (const auto& [y, x, angle] : cases) EXPECT_EQ(atan2_degree(y, x), angle) << y << ", " << x;
}

// The whole degree nearest the circular mean of {degrees, weight} pairs, 0..359, unless it lies
// within a millionth of a degree of halfway.
std::optional<int32_t> nearest_mean_degree(std::span<const std::pair<int, int64_t>> members) {
  // The value exists because the caller's pairs lie less than 180 degrees apart with positive
  // weights, so they cannot cancel.
  const double mean = test::circular_mean(members).value();
  // Two equal weights one degree apart have a mean of exactly half a degree, where either
  // neighbour would be a fair answer.
  if (std::abs(std::abs(mean - std::floor(mean)) - 0.5) < 1e-6) return std::nullopt;
  return reduce_degree(std::lround(mean));
}

direction_sum sum_of(std::span<const std::pair<int, int64_t>> members) {
  direction_sum sum;
  for (const auto& [degrees, weight] : members) sum.add(degrees, weight);
  return sum;
}

TEST(Trigonometry, DirectionsAverageToTheNearestDegree) {
  for (int a = -360; a < 360; ++a) {
    for (const int apart : {1, 2, 29, 30, 60, 90, 150, 179}) {
      for (const int64_t weight :
           {int64_t{1}, int64_t{2}, int64_t{3}, int64_t{7}, int64_t{1} << 31}) {
        const std::pair<int, int64_t> members[] = {{a, 1}, {a + apart, weight}};
        const auto expected = nearest_mean_degree(members);
        if (expected) {
          EXPECT_EQ(sum_of(members).nearest_degree(), expected) << a << " " << apart;
        }
      }
    }
  }
  // In pieces, or with a weight larger than 2^31 and one that is tiny beside it.
  direction_sum pieces;
  pieces.add(350, 2);
  // Merging a sum must equal adding its members: twice 350 and once 20 average to about -0.1,
  // hence 0.
  pieces += sum_of(std::array{std::pair<int, int64_t>{20, 1}});
  EXPECT_EQ(pieces.nearest_degree(), 0);
  const std::pair<int, int64_t> lopsided[] = {{90, 1}, {180, 3'000'000'000}};
  EXPECT_EQ(sum_of(lopsided).nearest_degree(), 180);
}

TEST(Trigonometry, BalancedDirectionsHaveNoMean) {
  using members = std::vector<std::pair<int, int64_t>>;
  // The last case overlays two balanced groups, three directions 120 degrees apart and an opposite
  // pair of weight 3.
  for (const members& balanced : {members{}, members{{0, 1}, {180, 1}}, members{{-90, 5}, {90, 5}},
                                  members{{0, 2}, {120, 2}, {240, 2}},
                                  members{{30, 1}, {150, 1}, {-90, 1}, {45, 3}, {225, 3}}}) {
    EXPECT_EQ(sum_of(balanced).nearest_degree(), std::nullopt) << balanced.size();
  }
}

TEST(Geometry, DistancesAreNearIntegersAndNeverZero) {
  // An n one below a square gives the larger root, and 0 gives 1, so a distance can serve as a
  // divisor. INT32_MAX lies just below 46341 squared.
  for (const auto& [n, root] :
       {std::pair{0, 1}, {3, 2}, {8, 3}, {24, 5}, {99, 10}, {INT32_MAX, 46341}}) {
    EXPECT_EQ(isqrt(n), root);
  }
  const kob_point origin{}, far{300000, 400000}, least{INT32_MIN, INT32_MIN};
  // The squares add up to 25 * 10^10, which needs 64 bits.
  EXPECT_EQ(kob_point_dist(&origin, &far), 500000);
  // The x difference alone is 2147783648, past the range, so the distance saturates.
  EXPECT_EQ(kob_point_dist(&least, &far), INT32_MAX);
}

TEST(Geometry, IntersectsClipsAndBounds) {
  const kob_rect box{0, 0, 10, 10}, touching{10, 0, 20, 10}, apart{15, 15, 20, 20};
  kob_rect r{5, 5, 20, 20};
  EXPECT_FALSE(kob_rect_is_intersecting(&box, &touching));
  EXPECT_TRUE(kob_rect_is_intersecting(&box, &r));
  EXPECT_EQ(kob_rect_get_intersecting_area(&box, &r), 25);
  EXPECT_EQ(kob_rect_get_intersecting_area(&box, &apart), 0);

  // Disjoint boxes give an inverted rectangle, left 15 beyond right 10, so a caller must test for
  // it. Clipping a disjoint box gives zeros instead.
  kob_rect_get_intersecting_rect(&box, &apart, &r);
  EXPECT_EQ(r, (kob_rect{15, 15, 10, 10}));
  kob_rect_get_bounding_rect(&box, &apart, &r);
  EXPECT_EQ(r, (kob_rect{0, 0, 20, 20}));
  kob_rect_clip(&(r = apart), &box);
  EXPECT_EQ(r, kob_rect{});
  kob_rect_clip(&(r = touching), &box);
  EXPECT_EQ(r, (kob_rect{10, 0, 10, 10}));

  // Left and top edges belong to a box, right and bottom edges do not.
  const kob_point inside{0, 9}, edge{10, 0};
  EXPECT_TRUE(kob_point_inside_rect(&inside, &box));
  EXPECT_FALSE(kob_point_inside_rect(&edge, &box));
  EXPECT_EQ(kob_rect_clip(&r, nullptr), kob_err_invalid_argument);
}

TEST(Geometry, TurnsGrowsAndScalesWithoutOverflow) {
  const kob_point origin{}, centre{5, 2};
  kob_point p{100000, 0};
  // Source and target are the same point, so both coordinates must be read before either is
  // written. Scaled by 65536, 100000 also leaves 32 bits.
  kob_point_rotate(&p, &p, &origin, 90);
  EXPECT_EQ(p, (kob_point{0, -100000}));

  kob_rect r{0, 0, 10, 4};
  // The turned box alone spans 3..7 by -3..7. The result also covers the original box, hence 0..10
  // by -3..7.
  kob_rect_rotate(&r, &r, &centre, 90);
  EXPECT_EQ(r, (kob_rect{0, -3, 10, 7}));
  rect_grow_by_ratio(r = {0, 0, 10, 20}, 0.5f);
  EXPECT_EQ(r, (kob_rect{-5, -10, 15, 30}));
  // A zero denominator leaves the box as it was.
  kob_rect_scale(&r, &r, 3, 0);
  EXPECT_EQ(r, (kob_rect{-5, -10, 15, 30}));
  // The ratio is 1.5 though both terms exceed INT32_MAX, and fractions drop toward zero: -7.5
  // gives -7 and 22.5 gives 22.
  kob_rect_scale(&r, &r, 3'000'000'000, 2'000'000'000);
  EXPECT_EQ(r, (kob_rect{-7, -15, 22, 45}));
  kob_rect_move(&r, INT32_MAX, 0);
  EXPECT_EQ(r.right, INT32_MAX);
}

}  // namespace
}  // namespace kob
