#pragma once

#include "module/engines/panorama/panorama.h"

namespace kob::panorama {

// What stands behind a handle that was made for the GPU.
class panorama_gpk_t final : public panorama_t {
 public:
  panorama_gpk_t();

  kob_err stitch_one_image(const kob_image& input_image, const kob_point* offset) override;
};

}  // namespace kob::panorama
