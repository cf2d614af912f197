// The real runtime. On a CPU device it keeps a copy of host memory, as on a discrete GPU, so a
// missing transfer shows.
#include <gtest/gtest.h>
#include <malloc.h>

#include "module/gpk/arguments.h"
#include "module/gpk/device.h"

namespace kob::test {
namespace {

// The first kernel handles 8 by 8 pixels per thread and skips positions outside the output. The
// other two have one item per thread and write the byte at their thread number. In sample_row the
// added 0.5f turns the cut to a byte into rounding.
constexpr std::string_view program = R"(
QD_KERNEL(8, 8) scale_and_add(QD_IN(in), QD_OUT(out), int factor, int term) {
  const int2 at = qd_position();
  if (!qd_contains(QD_PLANE(out), at)) return;
  qd_row(QD_PLANE(out), at.y)[at.x] = qd_row(QD_PLANE(in), at.y)[at.x] * factor + term;
}
QD_KERNEL(1, 1) name_threads(QD_OUT(out), QD_PER_THREAD(int, id)) {
  out_bytes[qd_thread()] = id[qd_thread()];
}
QD_KERNEL(1, 1) sample_row(qd_sampler sampler, QD_IN(in), QD_OUT(out), float step) {
  const float2 position = (float2)((qd_thread() - 1) * step, 0.5f);
  out_bytes[qd_thread()] = qd_sample(sampler, QD_PLANE(in), position) + 0.5f;
})";

// A macro and not a function, because a failed ASSERT returns from the function it stands in and
// has to end the test itself. It fits only functions that return void, which is why make_image
// uses EXPECT.
#define ASSERT_OK(call) ASSERT_EQ(call, QD_SUCCESS)

class Runtime : public testing::Test {
 protected:
  static constexpr int side = 16;

  // Members are destroyed in reverse order, so the surface goes before the memory it lies over.
  // Its release may still write results there.
  struct image {
    gpk::host_memory memory;
    gpk::handle<QdSurface2DUP> surface;
  };

  void SetUp() override {
    uint32_t version = 0;
    ASSERT_OK(gpu.load_runtime());
    ASSERT_OK(gpu.create(version));
    ASSERT_OK(gpu.load_program({reinterpret_cast<const uint8_t*>(program.data()), program.size()}));
    ASSERT_OK(gpu->CreateQueue(queue));
    ASSERT_OK(gpu->CreateTask(task.from(*gpu)));
    // Two by two threads of 8 by 8 pixels cover the 16 by 16 surface exactly.
    ASSERT_OK(gpu->CreateThreadSpace(2, 2, grid.from(*gpu)));
    ASSERT_OK(gpu.create_kernel("scale_and_add", kernel));
  }

  image make_image(uint8_t value) {
    image made;
    EXPECT_TRUE(made.memory.allocate(side * side, value));
    made.surface = surface_over(made.memory);
    return made;
  }

  gpk::handle<QdSurface2DUP> surface_over(gpk::host_memory& memory) {
    gpk::handle<QdSurface2DUP> surface;
    gpu->CreateSurface2DUP(side, side, QD_FORMAT_BYTES, memory.data(), surface.from(*gpu));
    return surface;
  }

  // Releases the event of the enqueue before.
  QdStatus enqueue(const QdThreadSpace* threads) {
    // The one task is used again for each enqueue, so it is emptied first and holds just the
    // current kernel.
    task->Reset();
    task->AddKernel(kernel.get());
    return queue->Enqueue(task.get(), done.from(*queue), threads);
  }

  QdStatus scale_and_add(const auto& in, const auto& out, int factor, int term) {
    // The 4 is the number of threads, which must fit the 2 by 2 grid. The values after it fill the
    // kernel's arguments from index 0.
    KOB_PASS(gpk::bind(*kernel, 4, in, out, factor, term));
    return enqueue(grid.get());
  }

  // Declared first and so destroyed last, after the handles and the event that were made from it.
  gpk::device gpu;
  QdQueue* queue = nullptr;
  gpk::handle<QdTask> task;
  gpk::handle<QdThreadSpace> grid;
  gpk::handle<QdKernel> kernel;
  gpk::event done;
};

bool is_all(const gpk::host_memory& memory, int value) {
  return std::all_of(memory.begin(), memory.end(), [=](int byte) { return byte == value; });
}

TEST_F(Runtime, RunsInOrderWithTheArgumentsOfEachEnqueue) {
  image first = make_image(1);
  image second = make_image(0);
  image third = make_image(0);
  gpk::handle<QdSurface2D> work;
  ASSERT_OK(gpu->CreateSurface2D(side, side, QD_FORMAT_A8, work.from(*gpu)));
  // A second surface over the same memory: the third kernel must see what the second one wrote
  // through the other surface.
  const auto second_again = surface_over(second.memory);

  // Starting from 1 the values run 3, 11, 58, and from 5 they run 11, 35, 178, which still fits a
  // byte. The kernel is bound again while earlier runs may be pending, so each enqueue must keep
  // its own arguments. Waiting for the last event is enough because the queue runs in order.
  for (const int start : {1, 5}) {  // the host writes between the rounds
    first.memory.fill(start);
    ASSERT_OK(scale_and_add(first.surface, work, 2, 1));
    ASSERT_OK(scale_and_add(work, second.surface, 3, 2));
    ASSERT_OK(scale_and_add(second_again, third.surface, 5, 3));
    ASSERT_OK(done->Wait(QD_WAIT_FOREVER));
    EXPECT_TRUE(is_all(second.memory, (start * 2 + 1) * 3 + 2));
    EXPECT_TRUE(is_all(third.memory, ((start * 2 + 1) * 3 + 2) * 5 + 3));
  }
}

TEST_F(Runtime, AReleaseFinishesPendingWorkAndSparesFreedMemory) {
  image in = make_image(3);
  image out = make_image(0);
  ASSERT_OK(scale_and_add(in.surface, out.surface, 2, 1));
  // With the event dropped unwaited, releasing the output surface has to finish the run and bring
  // 3 * 2 + 1 = 7 back to host memory.
  done.reset();
  out.surface.reset();
  EXPECT_TRUE(is_all(out.memory, 7));
  // The memory goes before its surface here, so the later release must not touch it.
  in.memory.release();
  in.surface.reset();
}

TEST_F(Runtime, ThreadsWithoutAGridHaveArgumentsOfTheirOwn) {
  gpk::host_memory memory;
  // Three threads write three of the four bytes. The last one keeps its 99, which shows that no
  // fourth thread ran.
  ASSERT_TRUE(memory.allocate(4, 99));
  gpk::handle<QdBuffer> out;
  ASSERT_OK(gpu->CreateBuffer(4, memory.data(), out.from(*gpu)));
  ASSERT_OK(gpu.create_kernel("name_threads", kernel));
  ASSERT_OK(gpk::bind(*kernel, 3, out));
  for (int32_t thread = 0, id = 30; thread < 3; ++thread, id -= 10) {
    ASSERT_OK(kernel->SetThreadArgument(thread, 1, sizeof id, &id));
  }
  ASSERT_OK(enqueue(nullptr));
  ASSERT_OK(done->Wait(QD_WAIT_FOREVER));
  EXPECT_EQ(std::vector(memory.begin(), memory.end()), (std::vector<uint8_t>{30, 20, 10, 99}));
}

TEST_F(Runtime, ASamplerIsLinearBetweenCentresAndClampsBeyond) {
  uint8_t row[64] = {40, 200};
  gpk::handle<QdSurface2D> in;
  gpk::handle<QdSampler> sampler;
  ASSERT_OK(gpu->CreateSurface2D(2, 1, QD_FORMAT_A8, in.from(*gpu)));
  ASSERT_OK(queue->EnqueueCopyCPUToGPU(in.get(), row, done.from(*queue)));
  ASSERT_OK(gpu->CreateSampler(QD_LINEAR_CLAMP, sampler.from(*gpu)));
  image out = make_image(0);
  ASSERT_OK(gpu.create_kernel("sample_row", kernel));
  // Positions run from 0 to 1 across two texels, whose centres lie at 0.25 and 0.75. Thread 4
  // samples at 3 * 0.125 = 0.375, a quarter of the way from 40 to 200, and gets 80. Threads 0 and
  // 10 fall outside and take the edge value.
  ASSERT_OK(gpk::bind(*kernel, 11, sampler, gpk::sampler_view{*gpu, *in}, out.surface, 0.125f));
  ASSERT_OK(enqueue(nullptr));
  ASSERT_OK(done->Wait(QD_WAIT_FOREVER));
  EXPECT_EQ(std::vector(out.memory.begin(), out.memory.begin() + 11),
            (std::vector<uint8_t>{40, 40, 40, 40, 80, 120, 160, 200, 200, 200, 200}));
}

TEST_F(Runtime, ReadsBackWithoutPaddingWhatWasWrittenAtThePitch) {
  uint32_t pitch = 0;
  uint32_t size = 0;
  ASSERT_OK(gpu->QuerySurfaceLayout(3, 3, QD_FORMAT_NV12, pitch, size));
  // Three luma rows and, for the odd height, two chroma rows. Reading back gives 12 bytes, three
  // luma rows and one chroma row of 3 bytes each.
  ASSERT_EQ(size, 5 * pitch);
  std::vector<uint8_t> written(size);
  // Tens give the row and units the column, so a byte of padding or a shifted row would show in
  // the result.
  for (uint32_t i = 0; i < size; ++i) written[i] = i / pitch * 10 + i % pitch;
  gpk::handle<QdSurface2D> surface;
  ASSERT_OK(gpu->CreateSurface2D(3, 3, QD_FORMAT_NV12, surface.from(*gpu)));
  ASSERT_OK(surface->WriteSurface(written.data(), nullptr, QD_WHOLE_SURFACE));
  std::vector<uint8_t> read(12);
  ASSERT_OK(surface->ReadSurface(read.data(), nullptr, QD_WHOLE_SURFACE));
  EXPECT_EQ(read, (std::vector<uint8_t>{0, 1, 2, 10, 11, 12, 20, 21, 22, 30, 31, 32}));
}

TEST_F(Runtime, RefusesWhatItCannotRunSafely) {
  image in = make_image(1);
  image out = make_image(0);
  EXPECT_EQ(enqueue(nullptr), QD_SUCCESS) << "no threads are no work";
  ASSERT_OK(gpk::bind(*kernel, 4, in.surface));
  EXPECT_EQ(enqueue(grid.get()), QD_INVALID_ARGUMENT) << "arguments are missing";
  EXPECT_EQ(scale_and_add(7, out.surface, 1, 1), QD_INVALID_ARGUMENT) << "a scalar for a surface";
  // Five threads do not fit the grid of four.
  ASSERT_OK(gpk::bind(*kernel, 5, in.surface, out.surface, 1, 1));
  EXPECT_EQ(enqueue(grid.get()), QD_INVALID_ARGUMENT) << "more threads than the grid has";
  // Sets the count back to four and keeps the arguments, so the released surface is the one thing
  // left to refuse.
  ASSERT_OK(gpk::bind(*kernel, 4));
  in.surface.reset();
  EXPECT_EQ(enqueue(grid.get()), QD_INVALID_ARGUMENT) << "a surface is gone";
  // The refused calls left no event and wrote nothing.
  EXPECT_FALSE(done);
  EXPECT_TRUE(is_all(out.memory, 0));

  gpk::handle<QdBuffer> buffer;
  gpk::handle<QdSurface2D> surface;
  // The eight bytes lie inside the block, so it is the unaligned start that is refused.
  EXPECT_EQ(gpu->CreateBuffer(8, in.memory.data() + 8, buffer.from(*gpu)), QD_INVALID_ARGUMENT);
  // The size is 2^32 bytes, which would wrap to 0 in 32 bits and must not pass as a tiny surface.
  EXPECT_EQ(gpu->CreateSurface2D(1 << 16, 1 << 16, QD_FORMAT_A8, surface.from(*gpu)),
            QD_OUT_OF_MEMORY);
  EXPECT_EQ(gpu.create_kernel("unheard_of", kernel), QD_INVALID_ARGUMENT);
}

TEST_F(Runtime, DoesNotGrowFromQueuesViewsAndEvents) {
  image in = make_image(1);
  image out = make_image(0);
  const auto heap_after = [&](int rounds) {
    for (int round = 0; round < rounds; ++round) {
      gpu->CreateQueue(queue);
      // The view is a temporary that is gone at the end of this statement, while the work that
      // uses it may still be pending.
      EXPECT_EQ(scale_and_add(gpk::sampler_view{*gpu, *in.surface}, out.surface, 1, 1), QD_SUCCESS);
    }
    // Pending work holds memory too, so the heap is measured after it has finished.
    done->Wait(QD_WAIT_FOREVER);
    return mallinfo2().uordblks;
  };
  constexpr int rounds = 2000;
  // The first 2000 rounds let caches and pools fill up. The next 2000 may add less than 32000
  // bytes, which a single leaked block per round would exceed.
  const size_t settled = heap_after(rounds);
  EXPECT_LT(heap_after(rounds), settled + 16 * rounds);  // less than the smallest block each
}

}  // namespace
}  // namespace kob::test
