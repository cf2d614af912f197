/*
 * Runs a montage in stages and keeps the outcome in a draft for compose(). After checking its
 * input, run() takes a search region around each chosen object, maps the other objects, scales the
 * sub image's region to the size of the main one, then cuts and blends. The first failure ends the
 * run and can leave the draft half replaced, so compose() may only follow a success.
 */
#include "module/engines/image_montage/engine.h"

#include "core/failure.h"
#include "image/resample.h"

namespace kob::image_montage {
namespace {

kob_err refuse(kob_err code, const char* line) {
  kob_log_error(line);
  return code;
}

// A stage has one code for all its failures, lack of memory included.
kob_err stage_failure(const char* format) {
  // The format needs exactly one %d, which receives the status.
  kob_log_error(format, kob_err_invalid_status);
  return kob_err_invalid_status;
}

kob_err cut_failure() { return stage_failure("### Error: BoundaryCut(%d)\n"); }
kob_err blending_failure() { return stage_failure("### Error: Blending(%d)\n"); }

}  // namespace

// Emptied slots count as not loaded, so run() refuses until both are filled again. The margin
// keeps its value.
void image_montage_t::reset() {
  main_im = {};
  sub_im = {};
  draft_ = draft();
}

kob_err image_montage_t::run(size_t idx_on_main, size_t idx_on_sub) {
  // A slot that was loaded with an empty list of objects counts as not loaded too.
  if (!main_im.is_loaded()) {
    return refuse(kob_err_invalid_status, "### No main image has been loaded.");
  }
  if (!sub_im.is_loaded()) {
    return refuse(kob_err_invalid_status, "### No sub image has been loaded.");
  }
  if (idx_on_main >= main_im.objects().size() || idx_on_sub >= sub_im.objects().size()) {
    return refuse(kob_err_invalid_argument, "### Invalid index argument");
  }

  // map_other_objects() and resize_cropped_image() read the region from the draft, so it is set
  // before either is called.
  const kob_rect region = draft_.region = main_im.search_region(idx_on_main, margin);
  const kob_rect object = relative_to(region, main_im.objects()[idx_on_main]);
  // From here on the margin is positive, so that neither region is inverted.
  if (!has_room_for_seams(region, object)) return cut_failure();

  const kob_rect sub_region = sub_im.search_region(idx_on_sub, margin);
  plane_buffer<uint8_t> forbidden;
  KOB_PASS(map_other_objects(idx_on_main, idx_on_sub, sub_region, forbidden));
  KOB_PASS(resize_cropped_image(sub_region));
  if (!BoundaryCut(main_im.image(), draft_.patch, forbidden.view(), region, object,
                   draft_.boundary)) {
    return cut_failure();
  }
  return Blending(draft_.boundary, draft_.blend) ? kob_success : blending_failure();
}

// Reads the main slot again, which must therefore still hold the image that run() used.
void image_montage_t::compose(const kob_image& output) const {
  ComposeResult(main_im.image(), draft_.patch, draft_.boundary, draft_.blend, draft_.region,
                output);
}

kob_err image_montage_t::map_other_objects(size_t idx_on_main, size_t idx_on_sub,
                                           const kob_rect& sub_region,
                                           plane_buffer<uint8_t>& map) const {
  // Without other objects the map stays empty, and no memory is spent on it.
  if (main_im.objects().size() == 1 && sub_im.objects().size() == 1) return kob_success;
  if (!map.allocate(columns_of(draft_.region), rows_of(draft_.region))) return kob_err_nomem;
  fill_plane(map.view(), 0);
  forbid_other_objects(main_im, idx_on_main, draft_.region, map.view());
  // These rectangles are scaled from the sub region to the map: with a region spanning 50 and a
  // map 101 wide, offset 10 lands on column 10 * 100 / 50 = 20.
  forbid_other_objects(sub_im, idx_on_sub, sub_region, map.view());
  return kob_success;
}

kob_err image_montage_t::resize_cropped_image(const kob_rect& sub_region) {
  constexpr const char* log_function = "image_montage_run";
  const int width = columns_of(draft_.region);
  const int height = rows_of(draft_.region);
  const int stride = width * pixel_bytes;
  const int size = stride * height;
  if (!draft_.patch_pixels.allocate(size)) return kob_err_nomem;
  // Points into `patch_pixels`, so it is set anew after each allocation. Width and height come
  // from the main region alone, so a sub region of other proportions is stretched.
  draft_.patch = {draft_.patch_pixels.data(), size,   width, height,
                  kob_image_format_rgba32,    stride, 0};
  KOB_TRY(crop_resize_image_bilinear(draft_.patch, sub_im.image(), sub_region),
          "resize_cropped_image(&crop_image, self->sub_im, &search_region_in_sub)");
  return kob_success;
}

}  // namespace kob::image_montage
