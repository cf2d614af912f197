#include "module/engines/object_tracking/object_tracker.h"

#include <gtest/gtest.h>

#include "tests/object_tracking/scene.h"

namespace kob::object_tracking {
namespace {

// An orange square on black whose rows, in pairs, turn blue: of every `orange + blue` pairs, the
// first `orange` stay. A window on it holds orange in about that share s, and an orange model
// matches it with the similarity √s.
picture striped_square(const otrecti& place, int orange, int blue) {
  constexpr uint8_t colours[2][4] = {{200, 90, 40, 255}, {40, 90, 200, 255}};
  picture rgba(320, 240, kob_image_format_rgba32);
  for (int y = 0; y < place.height; ++y) {
    const uint8_t* colour = colours[y / 2 % (orange + blue) < orange ? 0 : 1];
    for (int x = 0; x < place.width; ++x) {
      std::copy_n(colour, 4, rgba.pixel(place.x + x, place.y + y));
    }
  }
  return rgba.converted(nv12);
}

// Marked on the plain orange square, then shown `frames` times striped.
owned<object_tracker> tracked(const otrecti& place, int orange, int blue, int frames) {
  owned<object_tracker> tracker;
  EXPECT_EQ(object_tracker_create(tracker), kob_success);
  EXPECT_EQ(
      tracker->init(frame_of(*striped_square(place, 1, 0)), place, object_tracker::mode::from_box),
      kob_success);
  const picture striped = striped_square(place, orange, blue);
  for (int i = 0; i < frames; ++i) EXPECT_EQ(tracker->track(frame_of(*striped)), kob_success);
  return tracker;
}

// Only a match of more than 0.7 lets the tracker add a model of the target. The windows beside the
// target hold a quarter of it each, and must match by 0.4 or less: √(s / 4) is 0.39 and 0.29 here.
TEST(ObjectTracker, LearnsOnlyFromAFairMatch) {
  constexpr otrecti place = {140, 100, 40, 40};
  for (const auto& [orange, blue, learns] : {std::tuple{3, 2, true}, {1, 2, false}}) {
    const owned<object_tracker> tracker = tracked(place, orange, blue, 4);  // 0.77, and 0.58
    EXPECT_EQ(tracker->models().size() > 1, learns) << orange << " of " << orange + blue;
  }
}

// Above 0.95 a frame queues samples for the detector: two such frames fill both of its jobs. In the
// corner, where the target's surroundings come back onto itself, no model is ever added.
TEST(ObjectTracker, TakesSamplesOnlyFromAConfidentMatch) {
  constexpr otrecti corner = {0, 0, 40, 40};
  for (const auto& [orange, blue, has_room] : {std::tuple{1, 0, false}, {4, 1, true}}) {
    const owned<object_tracker> tracker = tracked(corner, orange, blue, 2);  // 1, and √(4/5) = 0.89
    ASSERT_EQ(tracker->models().size(), 1);
    EXPECT_EQ(tracker->detector().has_room_for_samples(), has_room)
        << orange << " of " << orange + blue;
  }
}

}  // namespace
}  // namespace kob::object_tracking
