/*
 * Checks how single match results add up to a name and how a limited number of faces per frame is
 * chosen for that work. The voting test feeds observations straight into one slot. The schedule
 * tests run whole frames against a shared set of slots, so the order of their calls matters.
 */
#include <gtest/gtest.h>

#include "module/engines/face_recognition/tracking_slots.h"

namespace kob::face_recognition {
namespace {

match_record seen(int32_t best, int32_t reference = -300, int32_t person = 4) {
  return {.face_id = 1, .person_id = person, .best = best, .reference = reference};
}

// At -70 a lead of 1 over the reference is enough, but a tie is not. At -90 a lead of 110 passes
// and 60 does not, and at -150 even 250 does not help.
TEST(Matching, AcceptsALikelyMatchOrAWeakOneWithAClearLead) {
  EXPECT_TRUE(is_accepted(seen(-70, -71)));
  EXPECT_FALSE(is_accepted(seen(-70, -70)));
  EXPECT_TRUE(is_accepted(seen(-90, -200)));
  EXPECT_FALSE(is_accepted(seen(-90, -150)));
  EXPECT_FALSE(is_accepted(seen(-150, -400)));
  EXPECT_FALSE(is_accepted({}));
}

TEST(Voting, NamesAFaceWithTheLastOfTheseObservations) {
  // Marks the cases in which person 4 must not be named.
  constexpr int32_t never = INT32_MIN;
  const match_record other = seen(0, -300, 5);
  const struct {
    std::vector<match_record> observations;
    float yaw;
    int32_t similarity;
  } cases[] = {
      {{seen(150)}, 0, 150},
      {{seen(0), seen(100), seen(-10)}, 0, 100},
      {{seen(0), other, seen(0), seen(0), seen(7)}, 0, 7},
      {{other, seen(-200), seen(-90), seen(-95)}, 0, -90},
      {{seen(-120), seen(-120), seen(-120)}, 0.5f, -120},
      {{seen(-120), seen(-120), seen(-120)}, -0.5f, never},
      {{seen(-50, -60), seen(-50, -60), seen(-50, -60)}, 0, never},
      {{seen(0), seen(0), seen(0, 1), seen(0)}, 0, never},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(&c - cases);
    tracking_slot slot;
    for (const match_record& observed : c.observations) {
      // Checked before each update, so a name that comes too early fails as well.
      EXPECT_FALSE(slot.is_recognised());
      slot.update_tracking_slot(observed, {.ry = c.yaw});
    }
    EXPECT_EQ(slot.match.person_id == 4 ? slot.match.best : never, c.similarity);
  }
}

class Schedule : public testing::Test {
 protected:
  using ids = std::vector<int32_t>;

  // The ids that a frame works on. Only `known_` gets a name.
  ids frame(const ids& present, int budget) {
    std::vector<preview_face> faces;
    for (const int32_t id : present) faces.push_back({.tracking_id = id});
    ids chosen;
    const face_batch batch = slots_->schedule(faces, budget);
    for (const int j : batch) {
      chosen.push_back(present[j]);
      // The slot is looked up by id after schedule, which must have made one for each chosen face.
      slots_->find(present[j])
          ->update_tracking_slot(present[j] == known_ ? seen(150) : match_record{}, {});
    }
    return chosen;
  }

  int32_t known_ = 7;
  std::unique_ptr<tracking_slots> slots_ = std::make_unique<tracking_slots>();
};

// Face 7 is named in the first frame and then takes up a budget of 1 without being worked on, so
// the second frame is empty. It is absent from the fourth frame and therefore has to be recognised
// again in the fifth.
TEST_F(Schedule, ARecognisedFaceHoldsItsShareUntilItLeaves) {
  EXPECT_EQ(frame({7, 1}, 1), ids{7});
  EXPECT_EQ(frame({1, 7}, 1), ids{});
  EXPECT_EQ(frame({1, 7}, 2), ids{1});
  EXPECT_EQ(frame({2, 1}, 2), (ids{1, 2}));
  EXPECT_EQ(frame({7}, 2), ids{7});
}

TEST_F(Schedule, StrangersTakeTurnsOfFiveAttempts) {
  ids turns;
  for (int n = 0; n < 13; ++n) {
    const ids chosen = frame({1, 2}, 1);
    // A 0 would mark a frame that worked on nobody, and none is expected.
    turns.push_back(chosen.empty() ? 0 : chosen[0]);
  }
  // Each face's five attempts are renewed once the last pending face has used up its own.
  EXPECT_EQ(turns, (ids{1, 1, 1, 1, 1, 2, 1, 1, 1, 1, 1, 2, 2}));
}

}  // namespace
}  // namespace kob::face_recognition
