// The course of a capture: states, slots and frame detection. The CPU and the GPU engine derive
// from it and add their core, which works on the pixels.
#pragma once

#include <array>

#include "image/owned_image.h"
#include "module/engines/panorama/frame_detector.h"

namespace kob::panorama {

// The numbers appear in the debug log.
enum engine_state {
  PANO_ENGINE_CREATED,
  PANO_ENGINE_READY,
  PANO_ENGINE_CAPTURING,
  PANO_ENGINE_CAPTURED,
  PANO_ENGINE_DONE,
  PANO_ENGINE_CANCELLED,
  PANO_ENGINE_FAILED,
};

enum slot_state {
  PANO_SLOT_FREE,
  PANO_SLOT_RESERVED,
  PANO_SLOT_PROCESSING,
  PANO_SLOT_DONE,
  PANO_SLOT_FAILED,
  PANO_SLOT_CANCELLED,
};

// A step in the debug log: the function that a line names, and what its text calls the step.
struct logged_step {
  const char* function;
  const char* title = nullptr;
};

// In percent of a frame.
struct overlap_range {
  int min_percent;
  int max_percent;
};

// The small ways in which the engines differ.
struct engine_traits {
  overlap_range overlaps;  // that the engine can join
  preview_reducer reduce_preview;
  bool takes_semi_planar_only;  // also as previews
  bool reserving_clears_motion;
  bool lone_frame_keeps_stride;
  pano_status without_frames;  // the answer of a synthesis that has none
  struct {
    logged_step init, destroy, cancel, process_frame, keep_frame, synthesis;
  } log;
};

class capture_engine {
 public:
  capture_engine(const capture_engine&) = delete;
  capture_engine& operator=(const capture_engine&) = delete;
  virtual ~capture_engine();

  // Drops the capture and the output, and restores the default overlap and number of slots.
  void init();

  // Also sets the number of slots, to as many as make a panorama of about four frame lengths.
  pano_status set_overlap_percent(int percent);
  overlap_range overlap_limits() const { return traits_.overlaps; }
  pano_status set_strict(bool strict);
  void set_direction(kob_panorama_direction direction) { capture_.direction = direction; }

  pano_status start_capture(const kob_image& preview);

  // 1 when the next frame should be stitched, else 0.
  pano_status process_frame(const kob_image& preview);
  void clear_motion() { capture_.detector.clear_motion(); }
  void settle_frame(bool taken) { capture_.detector.settle_frame(taken, placed_by_motion()); }

  // Takes the next slot for a sound frame, unless that does not go with the first one or lies
  // where the core cannot join it. The offset is from the frame before, in pixels of the frame.
  pano_status reserve_frame(const kob_image& frame, kob_point offset);

  // `index` is at most that of the slot reserved last. The offset is in pixels of the frame. A
  // frame that the core answers unmatched for frees its slot again, and the capture goes on without
  // it.
  pano_status stitch_frame(const kob_image& frame, int index, kob_point offset);

  pano_status finish_capture();
  pano_status process_synthesis();

  void cancel_process_async();
  pano_status get_busy_status() const;

  engine_state state() const { return state_; }
  bool strict() const { return strict_; }
  int overlap_percent() const { return capture_.overlap_percent; }
  int max_images() const { return capture_.max_images; }
  kob_panorama_direction direction() const { return capture_.direction; }
  const frame_detector& detector() const { return capture_.detector; }
  const kob_image& output() const { return *capture_.output; }

 protected:
  explicit capture_engine(const engine_traits& traits) : traits_(traits) {}

 private:
  // The core starts with the second frame, when the direction is known, and then gets every frame
  // in order. It makes the panorama of the first `count`, at least two, turned as it saw them. A
  // frame that it answers unmatched for leaves it as it was, and the next one takes its index.
  virtual void reset_core() = 0;
  virtual pano_status init_core(frame_size turned, kob_image_format format) = 0;
  virtual pano_status add_frame_to_core(const kob_image& frame, int index, kob_point offset) = 0;
  virtual pano_status synthesise(int count, owned_image& output) = 0;

  // Whether the core put the frame that it took last where the offset said, its overlap telling
  // nothing.
  virtual bool placed_by_motion() const { return false; }

  // Whether the core can join a frame that lies `step` on along the sweep, out_of_bound if not.
  virtual pano_status check_step(frame_size /*turned*/, int64_t /*step*/) const {
    return status::ok;
  }

  pano_status check_preview(const kob_image& preview) const;
  pano_status check_later_frame(const kob_image& frame) const;
  void detect_direction();
  pano_status take_frame(const kob_image& frame, int index, kob_point offset);
  pano_status keep_first_frame(const kob_image& frame);
  pano_status make_output(int frame_count);
  void log_state(const logged_step& step) const;

  // What an init forgets.
  struct capture {
    int overlap_percent = 70;
    int max_images = max_frames;
    kob_panorama_direction direction = PANO_DIR_UNKNOWN;
    frame_detector detector;
    int reserved_count = 0;
    std::array<slot_state, max_frames> slot_states{};
    frame_size size;  // of every stitched frame
    kob_image_format format = kob_image_format_nv12;
    owned_image first_frame;  // until the core takes it
    owned_image output;
    bool cancelled = false;
  };

  const engine_traits& traits_;
  engine_state state_ = PANO_ENGINE_CREATED;
  bool strict_ = false;
  capture capture_;
};

}  // namespace kob::panorama
