#pragma once

#include "core/owned.h"
#include "module/engines/panorama/capture_engine.h"

namespace kob::panorama {

struct panorama_param_t {
  int32_t strict_detection = 0;
  int32_t max_num_images = 0;
  int32_t overlap_percent = 0;
  kob_panorama_direction direction = PANO_DIR_UNKNOWN;
};

// What stands behind a handle. It drives an engine, counts the frames, supplies default offsets,
// and turns the engine's statuses into logged result codes.
class panorama_t {
 public:
  // With the CPU engine.
  panorama_t();
  virtual ~panorama_t();

  // After a failure the object has no engine and is only fit to be destroyed.
  kob_err construction_status() const { return construction_status_; }

  kob_err reset();

  // The number of the frame that is due, or 0.
  int32_t detect_frame_to_stitch(const kob_image& preview, kob_point& offset,
                                 kob_panorama_direction& direction);

  // `offset` is in pixels of the previews, or NULL.
  virtual kob_err stitch_one_image(const kob_image& input_image, const kob_point* offset);

  kob_err run(kob_image& output_image);

  kob_err set_parameters(const panorama_param_t& param);

  // Also brings the object's own record, which outlives a reset, in line with the engine.
  panorama_param_t get_parameters();

  // The overlaps that the engine can join.
  overlap_range overlap_limits() const { return engine_->overlap_limits(); }

 protected:
  explicit panorama_t(const char* class_name) : log_class(class_name) {}

  // Ends a construction, which succeeded unless `outcome` is a failure.
  void adopt(owned<capture_engine> engine, pano_status outcome);

  const char* const log_class;

 private:
  // Tells detection, as a stitch ends, whether its frame was taken.
  struct stitch_settlement {
    panorama_t& panorama;
    bool taken = false;

    explicit stitch_settlement(panorama_t& owner) : panorama(owner) {}
    stitch_settlement(const stitch_settlement&) = delete;
    stitch_settlement& operator=(const stitch_settlement&) = delete;
    ~stitch_settlement();
  };

  kob_err cancel_processes();
  kob_point expected_offset(const kob_image& frame, const kob_point* given) const;

  owned<capture_engine> engine_;
  kob_err construction_status_ = kob_success;
  panorama_param_t param_;
  int32_t detect_count_ = 0;
  int32_t stitch_count_ = 0;
};

}  // namespace kob::panorama
