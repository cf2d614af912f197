#include "module/engines/face_detection/face_candidate.h"

#include <gtest/gtest.h>

namespace kob::face_detection {
namespace {

// So many equal hits of one job.
struct pile {
  fd_job job;
  int count;
  classifier_face hit = {10, 10, 900};
};

face_list faces_of(std::initializer_list<pile> piles, size_t max_num_faces = 32) {
  std::vector<candidate_list> jobs;
  for (const auto& [job, count, hit] : piles) {
    EXPECT_TRUE(cluster_candidates(std::vector(count, hit), 2, jobs.emplace_back(), job));
  }
  return merge_candidates(jobs, max_num_faces);
}

TEST(Clustering, AFaceNeedsThreeHitsOfOneJob) {
  EXPECT_TRUE(faces_of({{{0, 0}, 2}, {{0, 30}, 2}}).empty());
  const face_list faces = faces_of({{{0, 0}, 3}});
  ASSERT_EQ(faces.size(), 1u);
  EXPECT_EQ(faces[0].rect, (kob_rect{20, 20, 84, 84}));
}

TEST(Clustering, JobsMergeIntoTheMeanWithTheBestScore) {
  const face_list faces = faces_of({{{0, 0}, 3}, {{-90, -30}, 6, {16, 10, 800}}});
  ASSERT_EQ(faces.size(), 1u);
  EXPECT_EQ(faces[0].rect, (kob_rect{28, 20, 92, 84}));
  EXPECT_EQ(faces[0].rop_angle, -60);
  EXPECT_EQ(faces[0].rip_angle, -20);
  EXPECT_EQ(faces[0].score, 800);
}

TEST(Clustering, BoxesOverlapWhileTheirCoresTouch) {
  EXPECT_EQ(faces_of({{{0, 0}, 3}, {{0, 30}, 3, {34, 10, 900}}}).size(), 1u);
  EXPECT_EQ(faces_of({{{0, 0}, 3}, {{0, 30}, 3, {35, 10, 900}}}).size(), 2u);
  EXPECT_EQ(faces_of({{{0, 0}, 3}, {{0, 30}, 3, {35, 10, 900}}}, 1).size(), 1u);
}

TEST(Clustering, RollsAreAveragedAcrossEitherSeam) {
  EXPECT_EQ(faces_of({{{0, 0}, 3}, {{0, 30}, 3}, {{0, -30}, 3}})[0].rip_angle, 0);
  EXPECT_EQ(faces_of({{{0, 30}, 3}, {{0, -30}, 3}})[0].rip_angle, 0);
  EXPECT_EQ(faces_of({{{0, 150}, 3}, {{0, -150}, 3}})[0].rip_angle, 180);
}

TEST(Clustering, SumsBeyondSixteenBitsDoNotWrap) {
  for (const int count : {100, 65536}) {
    const face_list faces = faces_of({{{90, -30}, count}});
    ASSERT_EQ(faces.size(), 1u);
    EXPECT_EQ(faces[0].rip_angle, -30);
    EXPECT_EQ(faces[0].rop_angle, 90);
  }
}

}  // namespace
}  // namespace kob::face_detection
