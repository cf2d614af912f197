// The runs of profiles.cl: a frame's offset from the one before, first along x and then along y.
#pragma once

#include "module/engines/panorama/gpu/device_image.h"
#include "module/engines/panorama/gpu/gpu_context.h"

namespace kob::panorama {

// A profile, or the costs of candidates: elements of 16 bytes that the kernels define.
class element_buffer {
 public:
  // Of zeros. False when memory ran out.
  [[nodiscard]] bool allocate(int count);
  QdStatus create_buffer(QdDevice& device);

  const gpk::handle<QdBuffer>& buffer() const { return buffer_; }
  int32_t leading_word(int index) const;

 private:
  gpk::host_memory memory_;
  gpk::handle<QdBuffer> buffer_;
};

struct profiled_frame {
  int number = 0;  // of its slot in the core, for the log
  surface_pair projected;
  element_buffer column_profile;
};

// Positions start + c × skip, for c below count.
struct candidate_range {
  int start;
  int skip;
  int count;

  int last() const { return start + (count - 1) * skip; }
  bool operator==(const candidate_range&) const = default;
};

// At most 512, from `low` up to `high`.
candidate_range candidates_between(int low, int high);

// In shares of the extent: the current profile from `anchor` on is laid over the previous one at
// places from `low` to `high`.
struct alignment_axis {
  const char* name;
  float anchor;
  float low;
  float high;
  bool finds_frame;  // whether a poor match, or one at the first or last place, means elsewhere

  candidate_range candidates(int extent) const {
    return candidates_between(share_of(extent, low), share_of(extent, high));
  }
};

// 15 to 55 % of the width across, and within 10 % of the height. Detection chooses the step well
// inside its places, so a match at their end, or none at all, means that the frame lies elsewhere.
// A hand held camera strays to the side by as much as it does, and a match at the end of those
// places is its own; nor does a poor one there mean more than rows that changed.
inline constexpr alignment_axis horizontal_alignment = {"horizontal", 0, 0.15f, 0.55f, true};
inline constexpr alignment_axis vertical_alignment = {"vertical", 0.3f, 0.2f, 0.4f, false};

class profile_aligner {
 public:
  explicit profile_aligner(const gpu_context& gpu) : gpu_(gpu), device_(*gpu.device()) {}

  // For projected frames of that size.
  QdStatus init(frame_size size);

  QdStatus run_horizontal_profiler(const profiled_frame& frame) const;

  // Where `current` lies in `previous`, within the candidates of the two axes. Both have their
  // column profiles. unmatched when it lies elsewhere: beyond the places across, or at none.
  pano_status align(const profiled_frame& previous, const profiled_frame& current,
                    kob_point& offset) const;

 private:
  pano_status create_scratch(element_buffer& made, int count) const;
  QdStatus run_vertical_profiler(QdTask& task, const profiled_frame& frame, int first_column,
                                 int columns, const element_buffer& profile) const;
  pano_status run_1d_alignment(const alignment_axis& along, int extent,
                               const element_buffer& previous, const element_buffer& current,
                               int32_t& shift) const;

  const gpu_context& gpu_;
  QdDevice& device_;
  frame_size size_;
  gpk::handle<QdKernel> hprofile_kernel_;
  gpk::handle<QdKernel> vprofile_kernel_;
  gpk::handle<QdKernel> align_kernel_;
};

}  // namespace kob::panorama
