/*
 * Puts a PanoramaEngine behind the shared panorama_t: the constructor hands it over with the
 * outcome of opening its device, and each frame is logged before the base class takes it.
 */
#include "module/engines/panorama/gpu/panorama_gpk.h"

#include "core/failure.h"
#include "module/engines/panorama/gpu/panorama_engine.h"

namespace kob::panorama {

panorama_gpk_t::panorama_gpk_t() : panorama_t("panorama_gpk_t") {
  owned<PanoramaEngine> engine = make_owned<PanoramaEngine>();
  // The device opens before the next line moves the engine away. A null engine skips that call and
  // reports no_memory, which callers find through construction_status().
  const pano_status outcome = engine ? engine->open_device() : status::no_memory;
  adopt(std::move(engine), outcome);
  if (construction_status() == kob_success) return;
  constexpr const char* function = "panorama_gpk_t::panorama_gpk_t";
  KOB_LOG_FAILURE(construction_status(), "");
  kob_log_debug("error(%s):(%d:%s) @ %s():%d", function, construction_status(), "error_string",
                function, __LINE__);
}

kob_err panorama_gpk_t::stitch_one_image(const kob_image& input_image, const kob_point* offset) {
  kob_log_debug("width(%d)xheight(%d), stride(%d) rotation(%d) @ %s():%d", input_image.width,
                input_image.height, input_image.stride, input_image.rotation,
                "panorama_gpk_t::stitch_one_image", __LINE__);
  return panorama_t::stitch_one_image(input_image, offset);
}

}  // namespace kob::panorama
