#include "module/engines/panorama/gpu/profile_alignment.h"

#include <algorithm>

#include "module/engines/panorama/gpu/failure_lines.h"
#include "module/gpk/arguments.h"

namespace kob::panorama {
namespace {

constexpr size_t element_size = 16;  // bytes
constexpr int lines_per_thread = 24;
constexpr int max_candidates = 512;

// A cost is 10^6 × (1 − the correlation of the two profiles), plus a tie break of at most half the
// number of candidates. In rendered sweeps of photos, 160 to 640 pixels wide, frames cost at most
// 0.30 M at their true place; of those lying beyond the candidates and cheapest at an inner one,
// 99 % cost more than this there, and photos that share nothing 0.58 M or more. Real pans that
// follow a moving subject cost more: a median of 0.54 M at the true place, 0.77 M or more for 95 %
// of the wrong ones. Such a frame is refused more often, and the capture goes on without it.
constexpr int32_t max_match_cost = 550'000;  // a correlation of 0.45

// Shares of the frame.
constexpr float column_profile_top = 0.2f;
constexpr float row_profile_bottom = 0.9f;  // the rows below it keep a blank profile
constexpr float compared_length = 0.5f;

// The first of the cheapest; 0 when none is a match at all.
int best_candidate(const element_buffer& costs, int count) {
  int best = 0;
  int32_t lowest = 10'000'000;
  for (int candidate = 0; candidate < count; ++candidate) {
    if (costs.leading_word(candidate) >= lowest) continue;
    lowest = costs.leading_word(candidate);
    best = candidate;
  }
  return best;
}

// A cheapest candidate at either end that undercuts its neighbour may only be the nearest to a
// match that lies beyond. Equal costs, as of plain frames, tell nothing.
bool is_inner_minimum(const element_buffer& costs, int count, int best) {
  if (count < 2 || (best > 0 && best < count - 1)) return true;
  const int neighbour = best == 0 ? 1 : count - 2;
  return costs.leading_word(best) >= costs.leading_word(neighbour);
}

// Costs that differ by the tie break alone, as those of a plain frame, do not say that the frame
// lies elsewhere, only that nothing tells its places apart.
bool are_alike(const element_buffer& costs, int count) {
  int32_t lowest = INT32_MAX;
  int32_t highest = INT32_MIN;
  for (int candidate = 0; candidate < count; ++candidate) {
    lowest = std::min(lowest, costs.leading_word(candidate));
    highest = std::max(highest, costs.leading_word(candidate));
  }
  return int64_t{highest} - lowest <= count / 2;
}

bool is_found(const element_buffer& costs, int count, int best) {
  if (!is_inner_minimum(costs, count, best)) return false;
  return costs.leading_word(best) <= max_match_cost || are_alike(costs, count);
}

}  // namespace

bool element_buffer::allocate(int count) { return memory_.allocate(count * element_size, 0); }

QdStatus element_buffer::create_buffer(QdDevice& device) {
  return device.CreateBuffer(memory_.size(), memory_.data(), buffer_.from(device));
}

int32_t element_buffer::leading_word(int index) const {
  int32_t word = 0;
  std::memcpy(&word, &memory_[index * element_size], sizeof word);
  return word;
}

candidate_range candidates_between(int low, int high) {
  const int range = high - low;
  if (range == max_candidates) return {low + 1, 1, range - 1};
  const int skip = range / max_candidates + 1;
  return {low, skip, range / skip};
}

QdStatus profile_aligner::init(frame_size size) {
  size_ = size;
  const auto create = [&](const char* name, gpk::handle<QdKernel>& kernel) {
    return reported(gpu_.device().create_kernel(name, kernel),
                    "_panoGPKSetupKernel1DAlign:: QD CreateKernel error");
  };
  KOB_PASS(create("generateHorProfile", hprofile_kernel_));
  KOB_PASS(create("generateVertProfile", vprofile_kernel_));
  return create("align1DBuffer", align_kernel_);
}

QdStatus profile_aligner::run_horizontal_profiler(const profiled_frame& frame) const {
  thread_grid grid;
  KOB_PASS(logged(grid.create(device_, {size_.width, 1}, {lines_per_thread, 1}),
                  "_panoGPKRunHorizontalProfiler:: QD CreateThreadSpace error"));
  KOB_PASS(gpk::bind(*hprofile_kernel_, grid.threads(), frame.projected.surface,
                     frame.column_profile.buffer(), size_.height,
                     share_of(size_.height, column_profile_top)));
  return gpu_.run(*hprofile_kernel_, grid);
}

pano_status profile_aligner::align(const profiled_frame& previous, const profiled_frame& current,
                                   kob_point& offset) const {
  KOB_PASS(run_1d_alignment(horizontal_alignment, size_.width, previous.column_profile,
                            current.column_profile, offset.x));

  element_buffer previous_rows;
  element_buffer current_rows;
  KOB_PASS(create_scratch(previous_rows, size_.height));
  KOB_PASS(create_scratch(current_rows, size_.height));
  gpk::handle<QdTask> task;
  KOB_PASS(logged(device_.CreateTask(task.from(device_)), run_lines{}.create_task));
  const int shared_columns = size_.width - offset.x;
  KOB_PASS(run_vertical_profiler(*task, previous, offset.x, shared_columns, previous_rows));
  KOB_PASS(run_vertical_profiler(*task, current, 0, shared_columns, current_rows));
  return run_1d_alignment(vertical_alignment, size_.height, previous_rows, current_rows, offset.y);
}

pano_status profile_aligner::create_scratch(element_buffer& made, int count) const {
  if (!made.allocate(count)) return status::missing_argument;
  return logged(made.create_buffer(device_),
                "QD CreateBuffer(_panoGPKRun1DAlignment) error - %d\n");
}

// Nothing waits: the alignment comes after it in the queue.
QdStatus profile_aligner::run_vertical_profiler(QdTask& task, const profiled_frame& frame,
                                                int first_column, int columns,
                                                const element_buffer& profile) const {
  constexpr uint32_t id_position = 4;
  const int threads =
      divide_rounding_up(share_of(size_.height, row_profile_bottom), lines_per_thread);
  KOB_PASS(gpk::bind(*vprofile_kernel_, threads, frame.projected.surface, profile.buffer(),
                     first_column, columns));
  for (int32_t id = 0; id < threads; ++id) {
    KOB_PASS(vprofile_kernel_->SetThreadArgument(id, id_position, sizeof id, &id));
  }
  KOB_PASS(task.Reset());
  const QdStatus added = task.AddKernel(vprofile_kernel_.get());
  KOB_PASS(logged(added, "QdDevice AddKernel error %d : _panoGPKRunVerticalProfiler %d\n", added,
                  frame.number));
  gpk::event done;
  return logged(gpu_.queue().Enqueue(&task, done.from(gpu_.queue()), nullptr), run_lines{}.enqueue);
}

pano_status profile_aligner::run_1d_alignment(const alignment_axis& along, int extent,
                                              const element_buffer& previous,
                                              const element_buffer& current, int32_t& shift) const {
  const int anchor = share_of(extent, along.anchor);
  const candidate_range range = along.candidates(extent);
  element_buffer costs;
  KOB_PASS(create_scratch(costs, range.count));
  thread_grid grid;
  KOB_PASS(logged(grid.create(device_, {range.count, 1}, {1, 1}),
                  "_panoGPKRun1DAlignment:: QD CreateThreadSpace error - %s alignment\n",
                  along.name));
  KOB_PASS(gpk::bind(*align_kernel_, grid.threads(), previous.buffer(), current.buffer(),
                     costs.buffer(), range.start, anchor, share_of(extent, compared_length), extent,
                     range.skip));
  KOB_PASS(gpu_.run(*align_kernel_, grid));
  const int best = best_candidate(costs, range.count);
  if (along.finds_frame && !is_found(costs, range.count, best)) return status::unmatched;
  shift = range.start + best * range.skip - anchor;
  return status::ok;
}

}  // namespace kob::panorama
