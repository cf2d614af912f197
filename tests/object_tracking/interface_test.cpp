/*
 * Drives the tracker through its public C functions. A scene draws the target at a chosen place, a
 * follower wraps the handle and marks the object with a tap, and is_on compares the result of a
 * run with the place drawn. The later tests turn to frames of other sizes and formats, calls that
 * must be refused, and memory. A tracker carries its state from frame to frame, so the order of
 * the runs within a test matters.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "kob/object_tracking.h"
#include "tests/object_tracking/scene.h"
#include "tests/support/allocation_failure.h"
#include "tests/support/handle.h"
#include "tests/support/log_capture.h"

namespace kob::object_tracking {
namespace {

using test::exception_line;
using test::lines;

constexpr otrecti home = {40, 40, 56, 56};
// Three by three pixels, edges included, around the middle of home: 40 + 56 / 2 = 68.
constexpr kob_rect tap = {67, 67, 69, 69};

// The target's place on a walk to and fro.
otrecti place_at(int frame_number) {
  // A triangle wave over 40 frames: steps is 0 at frame 0, 10 at 10, 20 at 20, 10 at 30 and 0 at
  // 40. The farthest place is (100, 80), and frame 40 joins frame 0 without a jump.
  const int steps = 20 - std::abs(frame_number % 40 - 20);
  return {home.x + 3 * steps, home.y + 2 * steps, home.width, home.height};
}

// Accepts a result that is tracked, has confidence 100 and overlaps the target by a ratio above
// 0.4; otherwise the message tells what came back. The inclusive edges are first turned into a
// corner and a size.
testing::AssertionResult is_on(const kob_object_tracking_result& result, const otrecti& target) {
  const kob_rect& r = result.box;
  const otrecti box = {r.left, r.top, rect_width(r), rect_height(r)};
  if (result.tracked && result.confidence == 100 && get_intersect_ratio(box, target) > 0.4f) {
    return testing::AssertionSuccess();
  }
  return testing::AssertionFailure()
         << (result.tracked ? "tracked, " : "lost, ") << testing::PrintToString(box)
         << " instead of " << testing::PrintToString(target);
}

// Owns a tracker handle for the length of a test. The default constructor leaves the tracker
// without objects, for tests that add their own. The methods can be const because they change what
// the handle points to, not the handle.
class follower {
 public:
  follower() = default;
  explicit follower(const picture& first) { EXPECT_EQ(add(first, tap), kob_success); }

  kob_object_tracking* get() const { return handle_.get(); }

  kob_err add(const picture& frame, const kob_rect& rect) const {
    return kob_object_tracking_add_object(get(), frame.get(), &rect);
  }

  // Expects one result even for a frame without the target: a loss shows in the tracked flag, not
  // in the count.
  kob_object_tracking_result run(const picture& frame) const {
    kob_object_tracking_result result{};
    EXPECT_EQ(kob_object_tracking_run(get(), frame.get(), &result, 1), 1);
    return result;
  }

  // Passes on what the library returns, a count or an error code. max_results must not exceed 2,
  // the size of the array.
  int count_objects(const picture& frame, int max_results = 2) const {
    kob_object_tracking_result results[2];
    return kob_object_tracking_run(get(), frame.get(), results, max_results);
  }

 private:
  test::handle<kob_object_tracking> handle_ = KOB_HANDLE(object_tracking);
};

TEST(ObjectTracking, FollowsAnObjectLosesItAndFindsItElsewhere) {
  for (const kob_image_format format : both_formats) {
    SCOPED_TRACE(format);
    const scene film(format);
    const follower tracker(film.with_target(home));
    for (int i = 1; i <= 40; ++i) {
      ASSERT_TRUE(is_on(tracker.run(film.with_target(place_at(i))), place_at(i))) << i;
    }

    const picture empty = film.empty();
    // The first five frames without the target still report it as tracked at 100; the sixth is the
    // first to report a loss.
    for (int i = 1; i <= 20; ++i) {
      const kob_object_tracking_result result = tracker.run(empty);
      EXPECT_EQ(result.tracked, i < 6 ? kob_true : kob_false) << i;
      EXPECT_EQ(result.confidence, i < 6 ? 100 : 0);
    }

    // Far beyond the reach of mean shift. One sweep of the detector takes fifteen frames.
    constexpr otrecti elsewhere = {230, 130, 56, 56};
    const picture back = film.with_target(elsewhere);
    for (int i = 0; i < 15; ++i) tracker.run(back);
    EXPECT_TRUE(is_on(tracker.run(back), elsewhere));
  }
}

TEST(ObjectTracking, GrowsWithTheObject) {
  const scene film(nv12);
  const follower tracker(film.with_target(home));
  const int first_width = rect_width(tracker.run(film.with_target(home)).box);
  kob_object_tracking_result last{};
  // 29 frames, from 56 to 112 pixels. The top left corner stays put, so the middle moves as well,
  // by one pixel a frame.
  for (int side = home.width; side <= 2 * home.width; side += 2) {
    last = tracker.run(film.with_target({home.x, home.y, side, side}));
  }
  EXPECT_GT(rect_width(last.box), first_width * 3 / 2);
}

TEST(ObjectTracking, KeepsItsPinnedBoxChecksumAndLeavesRandAlone) {
  std::srand(7);
  const int first_draw = std::rand();
  // Setting the same seed again makes first_draw the next number due. A call of rand during the
  // tracking would move the sequence on before the last check.
  std::srand(7);
  std::vector<uint8_t> trail;
  for (const kob_image_format format : both_formats) {
    const scene film(format);
    const follower tracker(film.with_target(home));
    for (int i = 1; i <= 45; ++i) {
      // From frame 25 on the target has jumped away from its walk, so the checksum covers 21
      // frames of that too.
      const otrecti place = i < 25 ? place_at(i) : otrecti{200, 30, 60, 60};
      const kob_rect box = tracker.run(film.with_target(place)).box;
      // Edges are stored modulo 256, so 300 goes in as 44.
      for (const int edge : {box.left, box.top, box.right, box.bottom}) trail.push_back(edge);
    }
  }
  EXPECT_EQ(test::checksum(trail), 735088019u);
  EXPECT_EQ(std::rand(), first_draw);
}

TEST(ObjectTracking, TakesPaddingAsPictureAndCutsTheBoxToTheWidth) {
  for (const kob_image_format format : both_formats) {
    const picture whole = scene(format).with_target(home);
    picture narrow = whole;
    // Only the declared width changes, so the part of the target from column 70 to 95 turns into
    // padding.
    narrow->width = 70;
    kob_rect expected = follower(whole).run(whole).box;
    ASSERT_GT(expected.right, 70);
    // 69 is the last column of a frame 70 wide. The other three edges must equal those found in
    // the whole picture.
    expected.right = 69;
    EXPECT_EQ(follower(narrow).run(narrow).box, expected);
  }
}

TEST(ObjectTracking, CarriesTheBoxOverToFramesOfOtherSizes) {
  for (const kob_image_format format : both_formats) {
    const picture first = scene(format).with_target(home);
    const picture rgba = first.converted(kob_image_format_rgba32);
    const follower tracker(first);
    EXPECT_TRUE(is_on(tracker.run(rgba.resized(160, 120).converted(format)), {20, 20, 28, 28}));
    // The two directions scale separately: from 160 by 120, x and width grow fourfold, y and
    // height twofold.
    EXPECT_TRUE(is_on(tracker.run(rgba.resized(640, 240).converted(format)), {80, 40, 112, 56}));

    // Boxes end up under 2 pixels, or larger than the frame.
    for (const kob_point size : {kob_point{2, 2}, {600, 4}, {4, 600}, {6, 6}, {320, 240}, {2, 2}}) {
      // The first frame of a size makes the tracker carry its box over, and the next three go on
      // from there. From 240 rows to 2, a height of 56 would shrink to about half a pixel.
      for (int i = 0; i < 4; ++i) {
        const kob_rect box = tracker.run(picture::noise(size.x, size.y, format)).box;
        EXPECT_TRUE(box.left >= 0 && box.top >= 0 && box.right < size.x && box.top <= box.bottom);
      }
    }
  }
}

TEST(ObjectTracking, ReportsTheLastBoxForAFrameOfTheOtherFormat) {
  const picture first = scene(nv12).with_target(home);
  const follower tracker(first);
  const kob_object_tracking_result before = tracker.run(first);
  test::log_capture log;
  // The run still delivers one result, with the old box; the mismatch shows in the log, whose
  // capture starts after the good run.
  const kob_object_tracking_result after = tracker.run(scene(yuy2).empty());
  EXPECT_TRUE(after.tracked);
  EXPECT_EQ(after.box, before.box);
  EXPECT_EQ(log.take_errors(),
            lines{exception_line(kob_err_invalid_argument, "", "object_tracker_track")});
}

TEST(ObjectTracking, CountsItsObjectsAndReusesIds) {
  const picture frame = scene(nv12).with_target(home);
  const follower tracker(frame);
  EXPECT_EQ(tracker.get()->max_supported_num_objects, 1);
  EXPECT_STREQ(tracker.get()->version.description, "KOB 1.0.1-0 - Object Tracking 1.0.0");
  for (const int max_results : {-2, 0, 1}) {
    // A limit of zero or less comes straight back as the return value.
    EXPECT_EQ(tracker.count_objects(frame, max_results), max_results);
  }
  EXPECT_EQ(kob_object_tracking_remove_object(tracker.get(), 1), kob_success);
  EXPECT_EQ(tracker.count_objects(frame), 0);
  EXPECT_EQ(tracker.add(frame, tap), kob_success);
  // Removing the object freed its id, so the new one is 1 again.
  EXPECT_EQ(tracker.run(frame).tracking_id, 1);
  EXPECT_EQ(kob_object_tracking_reset(tracker.get()), kob_success);
  EXPECT_EQ(tracker.count_objects(frame), 0);

  kob_object_tracking_parameters parameters{};
  EXPECT_EQ(kob_object_tracking_get_parameters(tracker.get(), &parameters), kob_success);
  EXPECT_EQ(parameters.max_num_objects, 1);
  EXPECT_EQ(kob_object_tracking_set_parameters(tracker.get(), &parameters), kob_success);
}

TEST(ObjectTracking, RefusesBadCallsWithALine) {
  const picture frame = scene(nv12).with_target(home);
  const picture gray(320, 240, kob_image_format_gray);
  picture cut_short = frame;
  cut_short->size -= 1;
  const follower tracker(frame);
  kob_object_tracking* const handle = tracker.get();
  const auto set_limit = [&](kob_object_tracking_parameters parameters) {
    return kob_object_tracking_set_parameters(handle, &parameters);
  };
  const auto create_on_gpu = [] {
    kob_config config;
    // Starting from the defaults leaves the GPU flag as the one setting that differs.
    kob_object_tracking_get_default_config(&config);
    config.acceleration.enable_gpu = kob_true;
    kob_object_tracking* made = nullptr;
    return kob_object_tracking_create(&config, &made);
  };

  constexpr kob_err invalid = kob_err_invalid_argument;
  // One row for each refusal: the function named in the log line, the code and the call. The add
  // that is refused as out of bound is well formed; it fails because the follower already has its
  // one object.
  const struct {
    std::string function;
    kob_err code;
    std::function<kob_err()> call;
  } refusals[] = {
      {"create", invalid, [] { return kob_object_tracking_create(nullptr, nullptr); }},
      {"create", kob_err_not_supported, create_on_gpu},
      {"reset", invalid, [] { return kob_object_tracking_reset(nullptr); }},
      {"set_parameters", invalid, [&] { return set_limit({0}); }},
      {"set_parameters", invalid, [&] { return set_limit({2}); }},
      {"get_parameters", invalid,
       [&] { return kob_object_tracking_get_parameters(handle, nullptr); }},
      {"add_object", invalid,
       [&] {
         // With inclusive edges this is one column wide and five rows high.
         return tracker.add(frame, {5, 5, 5, 9});
       }},
      {"add_object", invalid, [&] { return tracker.add(cut_short, tap); }},
      {"add_object", kob_err_not_supported, [&] { return tracker.add(gray, tap); }},
      {"add_object", kob_err_out_of_bound, [&] { return tracker.add(frame, tap); }},
      {"remove_object", invalid, [&] { return kob_object_tracking_remove_object(handle, 0); }},
      {"remove_object", -9, [&] { return kob_object_tracking_remove_object(handle, 2); }},
      {"run", invalid, [&] { return kob_object_tracking_run(handle, frame.get(), nullptr, 1); }},
      {"run", invalid, [&] { return tracker.count_objects(cut_short); }},
      {"run", kob_err_not_supported, [&] { return tracker.count_objects(gray); }},
  };
  test::log_capture log;
  for (const auto& [function, code, call] : refusals) {
    EXPECT_EQ(call(), code) << function;
    // Taking the errors in every round leaves exactly one line to compare for each call.
    EXPECT_EQ(log.take_errors(),
              lines{exception_line(code, "", "kob_object_tracking_" + function)});
  }
  // The refusals must not have disturbed the object already being tracked.
  EXPECT_TRUE(is_on(tracker.run(frame), home));
}

TEST(ObjectTracking, AddsNothingWhenTheStartFails) {
  const picture frame = scene(nv12).with_target(home);
  const follower tracker;
  EXPECT_EQ(tracker.add(picture::noise(200, 118, nv12), tap), kob_err_general);
  // The first three rectangles reach below column 0, past column 319 and past row 239. In the
  // fourth, right - left + 1 does not fit into 32 bits.
  for (const kob_rect& rect : {kob_rect{-1, 0, 99, 99},
                               {310, 0, 330, 9},
                               {0, 230, 9, 250},
                               {0, 0, INT32_MAX, INT32_MAX}}) {
    EXPECT_EQ(tracker.add(frame, rect), kob_err_invalid_argument);
  }
  EXPECT_EQ(tracker.count_objects(frame), 0);
}

TEST(ObjectTracking, ReportsEveryLackOfMemoryAndCarriesOn) {
  const picture frame = scene(nv12).with_target(home);
  test::fail_each_allocation([&](test::heap_monitor& heap) {
    // The call that meets the refusal says so, and succeeds when it is repeated.
    const auto attempt = [&](int32_t success, auto call) {
      // has_failed stays set after a refusal, so only a change during this very call shows that
      // the call met it.
      const bool had_failed = heap.has_failed();
      const int32_t result = call();
      const bool was_refused = heap.has_failed() && !had_failed;
      EXPECT_EQ(result, was_refused ? kob_err_nomem : success);
      // After a refusal the same call is made once more, so a failed try must leave nothing behind
      // that blocks the next.
      EXPECT_EQ(was_refused ? call() : success, success);
    };
    // A plain pointer, because creating the handle is itself one of the attempts; it is destroyed
    // by hand at the end.
    kob_object_tracking* handle = nullptr;
    kob_object_tracking_result result{};
    attempt(kob_success, [&] { return kob_object_tracking_create(nullptr, &handle); });
    attempt(kob_success, [&] { return kob_object_tracking_add_object(handle, frame.get(), &tap); });
    for (int i = 0; i < 8; ++i) {
      attempt(1, [&] { return kob_object_tracking_run(handle, frame.get(), &result, 1); });
    }
    EXPECT_TRUE(is_on(result, home));
    kob_object_tracking_destroy(handle);
  });
}

TEST(ObjectTracking, KeepsItsMemoryFlat) {
  const scene film(nv12);
  std::vector<picture> frames;
  for (int i = 0; i < 40; ++i) frames.push_back(film.with_target(place_at(i)));
  // The frames are drawn before the monitor starts and the follower is made after it, so the peak
  // reflects the tracker and not the pictures.
  const test::heap_monitor heap;
  const follower tracker(frames[0]);
  const auto peak_after_laps = [&](int laps) {
    for (int i = 0; i < laps * 40; ++i) tracker.run(frames[i % 40]);
    return heap.peak_bytes();
  };
  const size_t early = peak_after_laps(4);
  // After 12 more laps, 640 runs in all, the peak must stay less than a quarter above that of the
  // first 160.
  EXPECT_LT(peak_after_laps(12), early * 5 / 4);
}

}  // namespace
}  // namespace kob::object_tracking
