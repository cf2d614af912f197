#include <gtest/gtest.h>

#include <array>
#include <thread>

#include "examples/photo.h"
#include "tests/package/application/chain.h"

namespace {

// The threads go first, so that they also race for all that a process sets up once.
void expect_threads_to_agree_with_one(kob_bool on_gpu) {
  kob_image photo = load_photo(KOB_PHOTO);
  std::array<uint32_t, 8> digests{};
  std::array<std::thread, digests.size()> threads;
  for (size_t i = 0; i < threads.size(); ++i) {
    threads[i] = std::thread([&, i] { digests[i] = run_chain(&photo, on_gpu); });
  }
  for (std::thread& thread : threads) thread.join();

  const uint32_t alone = run_chain(&photo, on_gpu);
  for (const uint32_t digest : digests) EXPECT_EQ(digest, alone);
  kob_image_destroy(&photo);
}

TEST(Threads, WithTheirOwnHandlesGetTheResultsOfOne) {
  expect_threads_to_agree_with_one(kob_false);
}

TEST(Threads, WithTheirOwnDevicesGetTheResultsOfOne) { expect_threads_to_agree_with_one(kob_true); }

}  // namespace
