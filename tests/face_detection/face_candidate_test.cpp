/*
 * Checks how hits become faces: cluster_candidates groups the hits of one job, and
 * merge_candidates joins the groups of several jobs into faces. faces_of runs both on piles of
 * equal hits. The roll tests add roll_of, which reduces the result to one angle, and
 * reference_roll, which computes the expected angle in floating point.
 */
#include "module/engines/face_detection/face_candidate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "tests/support/circular_mean.h"

namespace kob::face_detection {
namespace {

// So many equal hits of one job.
struct pile {
  fd_job job;
  int count;
  classifier_face hit = {10, 10, 900};
};

face_list faces_of(const std::vector<pile>& piles, size_t max_num_faces = 32) {
  std::vector<candidate_list> jobs;
  for (const auto& [job, count, hit] : piles) {
    // Each pile gets a candidate list of its own, as if from a separate job. The factor 2 scales
    // the hit: a window at 10 with side 32 becomes 20..84.
    EXPECT_TRUE(cluster_candidates(std::vector(count, hit), 2, jobs.emplace_back(), job));
  }
  return merge_candidates(jobs, max_num_faces);
}

TEST(Clustering, AFaceNeedsThreeHitsOfOneJob) {
  // Two jobs with two hits each do not add up to a face.
  EXPECT_TRUE(faces_of({{{0, 0}, 2}, {{0, 30}, 2}}).empty());
  const face_list faces = faces_of({{{0, 0}, 3}});
  ASSERT_EQ(faces.size(), 1u);
  EXPECT_EQ(faces[0].rect, (kob_rect{20, 20, 84, 84}));
}

TEST(Clustering, JobsMergeIntoTheMeanWithTheBestScore) {
  // Hits weigh equally: left is (3 * 20 + 6 * 32) / 9 = 28 and the rop angle is 6 * -90 / 9 = -60.
  // The lower score, 800, is the better one.
  const face_list faces = faces_of({{{0, 0}, 3}, {{-90, -30}, 6, {16, 10, 800}}});
  ASSERT_EQ(faces.size(), 1u);
  EXPECT_EQ(faces[0].rect, (kob_rect{28, 20, 92, 84}));
  EXPECT_EQ(faces[0].rop_angle, -60);
  EXPECT_EQ(faces[0].rip_angle, -20);
  EXPECT_EQ(faces[0].score, 800);
}

TEST(Clustering, BoxesOverlapWhileTheirCoresTouch) {
  // A hit at 34 covers 68..132 and shares 16 with 20..84, which is enough to merge. At 35 it
  // shares 14 and stays apart, unless the limit of one face drops it.
  EXPECT_EQ(faces_of({{{0, 0}, 3}, {{0, 30}, 3, {34, 10, 900}}}).size(), 1u);
  EXPECT_EQ(faces_of({{{0, 0}, 3}, {{0, 30}, 3, {35, 10, 900}}}).size(), 2u);
  EXPECT_EQ(faces_of({{{0, 0}, 3}, {{0, 30}, 3, {35, 10, 900}}}, 1).size(), 1u);
}

// So many equal hits at one roll, all in one place.
struct roll_pile {
  int32_t rip_angle;
  int count;
  int32_t score = 900;
};

std::optional<int32_t> roll_of(const std::vector<roll_pile>& rolls) {
  std::vector<pile> piles;
  for (const auto& [rip_angle, count, score] : rolls) {
    piles.push_back({{0, rip_angle}, count, {10, 10, score}});
  }
  const face_list faces = faces_of(piles);
  // Rolls that fail to merge into one face give no value, so they cannot pass for a right angle.
  if (faces.size() != 1) return std::nullopt;
  return faces[0].rip_angle;
}

// The whole degree nearest the circular mean of the hits, as -179..180; none when they balance out.
std::optional<int32_t> reference_roll(const std::vector<roll_pile>& rolls) {
  std::vector<std::pair<int, int64_t>> members;
  for (const roll_pile& pile : rolls) members.emplace_back(pile.rip_angle, pile.count);
  const std::optional<double> mean = test::circular_mean(members);
  if (!mean) return std::nullopt;
  const auto nearest = static_cast<int32_t>(std::lround(*mean));
  // Both name the same direction, and the range keeps 180.
  return nearest == -180 ? 180 : nearest;
}

// Where a plain mean of the angles is wrong, the comment gives it: truncated, taken in -179..180,
// or in 0..359 when the two ranges disagree and no member lies within 30 degrees of upright.
TEST(Clustering, RollsAreTheNearestDegreeToTheirCircularMean) {
  const struct {
    std::vector<roll_pile> rolls;
    int32_t roll;
  } mixtures[] = {
      {{{0, 3}}, 0},
      {{{-150, 5}}, -150},
      {{{30, 3}, {-30, 3}}, 0},
      {{{0, 3}, {30, 3}, {-30, 3}}, 0},
      {{{-60, 3}, {30, 3}}, -15},
      {{{-60, 3}, {0, 3}, {60, 3}}, 0},
      {{{0, 3}, {90, 3}}, 45},
      {{{0, 3}, {-30, 6}}, -20},
      {{{150, 3}, {-150, 3}}, 180},
      {{{170, 3}, {-170, 3}}, 180},
      {{{150, 3}, {180, 3}, {-150, 3}}, 180},
      {{{90, 3}, {-150, 3}}, 150},
      {{{120, 3}, {-150, 3}}, 165},
      {{{-120, 3}, {150, 3}}, -165},
      {{{-30, 3}, {180, 3}}, -105},             // 75
      {{{-30, 4}, {180, 3}}, -77},              // 60
      {{{30, 3}, {180, 4}}, 133},               // 115
      {{{-30, 3}, {150, 4}}, 150},              // 72
      {{{0, 4}, {30, 3}}, 13},                  // 12
      {{{-30, 3}, {30, 6}}, 11},                // 10
      {{{150, 3}, {-150, 6}}, -169},            // -170
      {{{-90, 3}, {-150, 4}}, -125},            // -124
      {{{180, 3}, {-150, 3}, {-90, 3}}, -141},  // -140
      {{{0, 6}, {90, 3}}, 27},                  // 30
  };
  for (const auto& [rolls, roll] : mixtures) {
    // Checks the table itself first, so a wrong expectation shows apart from a wrong result. For
    // six hits at 0 and three at 90, the direction is atan(3 / 6) = 26.57, hence 27.
    EXPECT_EQ(reference_roll(rolls), roll);
    EXPECT_EQ(roll_of(rolls), roll) << roll;
  }
}

// Without a mean, the roll is that of the hits whose score the face has. The comments are as above.
TEST(Clustering, BalancedRollsTakeTheBestHits) {
  const struct {
    std::vector<roll_pile> rolls;
    int32_t roll;
  } balanced[] = {
      {{{0, 3, 900}, {180, 3, 800}}, 180},        // 90
      {{{0, 3, 800}, {180, 3, 900}}, 0},          // 90
      {{{-90, 3, 700}, {90, 3}}, -90},            // 180
      {{{0, 3}, {120, 3, 850}, {-120, 3}}, 120},  // 0
      {{{30, 5}, {-150, 5}}, 30},                 // -60
  };
  for (const auto& [rolls, roll] : balanced) {
    // Confirms that the hits do balance, so that the choice by score is what gets tested. The
    // lowest score wins, and in the last row, where scores tie, the first pile does.
    EXPECT_EQ(reference_roll(rolls), std::nullopt);
    EXPECT_EQ(roll_of(rolls), roll) << roll;
  }
}

TEST(Clustering, SumsBeyondSixteenBitsDoNotWrap) {
  // In 16 bits a count of 65536 would become 0, and the angle sum of 90 * 65536 would be lost as
  // well.
  for (const int count : {100, 65536}) {
    const face_list faces = faces_of({{{90, -30}, count}});
    ASSERT_EQ(faces.size(), 1u);
    EXPECT_EQ(faces[0].rip_angle, -30);
    EXPECT_EQ(faces[0].rop_angle, 90);
  }
}

}  // namespace
}  // namespace kob::face_detection
