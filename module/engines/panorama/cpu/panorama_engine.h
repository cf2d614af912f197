/*
 * Binds the capture flow of capture_engine to a panorama_core that it owns. The overrides are
 * private, so callers reach them through the base class, and placed_by_motion() passes on the
 * core's own answer.
 */
#pragma once

#include "module/engines/panorama/capture_engine.h"
#include "module/engines/panorama/cpu/panorama_core.h"

namespace kob::panorama {

// The CPU engine: a capture that feeds a panorama_core.
class panorama_engine final : public capture_engine {
 public:
  panorama_engine();

 private:
  void reset_core() override;
  pano_status init_core(frame_size turned, kob_image_format format) override;
  pano_status add_frame_to_core(const kob_image& frame, int index, kob_point offset) override;
  pano_status synthesise(int count, owned_image& output) override;
  bool placed_by_motion() const override { return core_.placed_as_expected(); }

  panorama_core core_;
  owned_image turned_frame_;
};

}  // namespace kob::panorama
