#pragma once

#include <optional>

#include "module/engines/panorama/capture_engine.h"
#include "module/engines/panorama/gpu/pano_core.h"

namespace kob::panorama {

// The GPU engine: a capture that feeds a PanoCore. The device outlasts the captures.
class PanoramaEngine final : public capture_engine {
 public:
  PanoramaEngine();

  // Comes before everything else.
  pano_status open_device() { return gpu_.open(); }

 private:
  void reset_core() override { core_.reset(); }
  pano_status init_core(frame_size turned, kob_image_format format) override;
  pano_status add_frame_to_core(const kob_image& frame, int index, kob_point offset) override;
  pano_status synthesise(int count, owned_image& output) override;
  pano_status check_step(frame_size turned, int64_t step) const override;

  gpu_context gpu_;
  std::optional<PanoCore> core_;
};

}  // namespace kob::panorama
