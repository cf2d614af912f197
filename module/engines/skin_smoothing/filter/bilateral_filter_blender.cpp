/*
 * Smooths rectangles of an rgba32 or nv12 image and mixes them with the input by the skin map.
 * Once the work planes fit the image, each region goes through gradients, a horizontal filter and
 * a downward pass; a final upward pass packs every finished row into the result and blends it
 * there. A lone rectangle is filtered in bands, while several share the work planes and advance
 * stage by stage. rgba32_format and nv12_format supply the views, so the same templates serve both
 * layouts.
 */
#include "module/engines/skin_smoothing/filter/bilateral_filter_blender.h"

#include "core/failure.h"
#include "module/engines/skin_smoothing/blend.h"
#include "module/engines/skin_smoothing/filter/region_filter.h"
#include "module/engines/skin_smoothing/filter/surroundings.h"

namespace kob::skin_smoothing {
namespace {

kob_err allocate_rgba32_samples(bilateral_filter_blender_t& self, int width, int height) {
  constexpr const char* log_function = "calc_gradient_rgba32";
  KOB_TRY_ALLOC(self.filtered_image.allocate(width, height, colour_channels) &&
                    self.scratch.allocate(row_scratch_size(width, colour_channels)),
                "kob_image_recreate(&self->result.filtered_image, input_image->width, "
                "input_image->height, input_image->width*8, kob_image_format_rgba32)");
  return kob_success;
}

kob_err allocate_nv12_samples(bilateral_filter_blender_t& self, int width, int height) {
  constexpr const char* log_function = "calc_gradient_nv12";
  // Luma and chroma rows share one scratch buffer, so it takes the larger of the two needs.
  const uint64_t scratch_size =
      std::max(row_scratch_size(width, 1), row_scratch_size(width / 2, 2));
  KOB_TRY_ALLOC(self.filtered_image.allocate(width, height, 1) &&
                    self.filtered_chroma.allocate(width / 2, height / 2, 2) &&
                    self.scratch.allocate(scratch_size),
                "kob_image_recreate(&self->result.filtered_image, input_image->width, "
                "input_image->height, input_image->width*2, kob_image_format_nv12)");
  return kob_success;
}

kob_err allocate_work_planes(bilateral_filter_blender_t& self, const kob_image& image) {
  constexpr const char* log_function = "bilateral_filter_blender_calc_gradient";
  // The bounds of gradient_y stand for the image size of the previous call. The allocations below
  // run whether or not anything was reset, so one that failed last time is tried again.
  if (self.format != image.format ||
      self.gradient_y.view().bounds() != luma_plane(image).bounds()) {
    bilateral_filter_blender_reset(self);  // or a preview would keep the memory of a still photo
    self.format = image.format;
  }
  KOB_TRY_ALLOC(self.gradient_x.allocate(image.width, image.height),
                "kob_image_recreate(&self->result.gradient_x, input_image->width, "
                "input_image->height, input_image->width*2, kob_image_format_gray)");
  KOB_TRY_ALLOC(self.gradient_y.allocate(image.width, image.height),
                "kob_image_recreate(&self->result.gradient_y, input_image->width, "
                "input_image->height, input_image->width*2, kob_image_format_gray)");
  if (image.format == kob_image_format_rgba32) {
    KOB_TRY(allocate_rgba32_samples(self, image.width, image.height),
            "calc_gradient_rgba32(self, input_image, num_rois, rois)");
  } else {
    KOB_TRY(allocate_nv12_samples(self, image.width, image.height),
            "calc_gradient_nv12(self, input_image, num_rois, rois)");
  }
  return kob_success;
}

// What is filtered of a rectangle: its size rounded down to even, and nothing of an inverted one.
kob_rect image_roi(const kob_rect& rect) {
  // Left and top stay put and the far edges give way: columns 10 to 17 become 10 to 16. A width of
  // 1 becomes 0, which makes the whole rectangle empty.
  const int width = rect_width(rect) & ~1;
  const int height = rect_height(rect) & ~1;
  if (width <= 0 || height <= 0) return {};
  return {rect.left, rect.top, rect.left + width, rect.top + height};
}

// One call's images and work planes.
struct blending {
  // Borrowed, so a blending must not outlive the call that made it. Being const does not protect
  // the planes of `self` or the pixels of the result, which the stages write.
  bilateral_filter_blender_t& self;
  const kob_image& input_image;
  const kob_image& result_image;
  plane<const uint8_t> skin_map;
  weight_table table;
  float uv_weight_rate;

  work_window work_in(const kob_rect& window) const {
    // The planes are cropped so that a region counts from its own corner. The scratch memory is
    // not: all regions use the same, and must therefore run one after another.
    return {table, self.gradient_x.view().cropped(window), self.gradient_y.view().cropped(window),
            self.filtered_image.view().cropped(window), self.scratch.data()};
  }
};

// Makes finished rows into rows of the result. `skin_step` is 2 for chroma.
auto blend_into(packed_view<uint8_t> result, packed_view<const uint8_t> input,
                plane<const uint8_t> skin_map, int skin_step = 1) {
  // Captures by value, because the views passed in are often temporaries.
  return [=](int y, const sample_row& samples) {
    // The smoothed row lands in the result first and is blended there with the input. The input
    // must therefore be a separate image, or its row would be gone before blend_row() reads it.
    pack_row(samples, result.channels, result.pixel(0, y));
    blend_row(result.channels, input.pixel(0, y), skin_map.row(skin_step * y), result.pixel(0, y),
              samples.width);
  };
}

struct rgba32_format {
  static colour_region region(const blending& call, const kob_rect& window) {
    const packed_view<const uint8_t> input = rgba32_view_of(call.input_image).cropped(window);
    return {input, input, call.work_in(window)};
  }

  static void finish(const blending& call, const kob_rect& window, leaving what) {
    const colour_region own = region(call, window);
    // Rows are counted within the window, so the result and the skin map are cropped just like the
    // input.
    own.filter_upwards(what, blend_into(rgba32_view_of(call.result_image).cropped(window),
                                        own.input, call.skin_map.cropped(window)));
  }
};

struct nv12_format {
  static nv12_region region(const blending& call, const kob_rect& window) {
    // image_roi() makes the width even, so an odd left edge costs no pair: columns 7 to 13 become
    // pairs 3 to 6, three for six pixels.
    const kob_rect pairs = {window.left / 2, window.top / 2, window.right / 2, window.bottom / 2};
    return {nv12_view_of(call.input_image).cropped(window), call.work_in(window),
            call.self.filtered_chroma.view().cropped(pairs), call.uv_weight_rate};
  }

  static void finish(const blending& call, const kob_rect& window, leaving what) {
    const nv12_region own = region(call, window);
    const nv12_view<uint8_t> result = nv12_view_of(call.result_image).cropped(window);
    const plane<const uint8_t> skin = call.skin_map.cropped(window);
    // A chroma row covers two rows of the map and takes the upper one: chroma row 5 reads skin row
    // 10 of the window.
    own.filter_upwards(what, blend_into({result.luma, 1}, {own.input.luma, 1}, skin),
                       blend_into({result.chroma, 2}, {own.input.chroma, 2}, skin, 2));
  }
};

template <typename Format>
void blend_lone_window(const blending& call, const kob_rect& window) {
  filter_in_bands(Format::region(call, window));
  // No other region reads the work planes after this one, so the upward pass may leave anything in
  // them.
  Format::finish(call, window, leaving::anything);
}

// Overlapping regions see each other's work, so every stage is over before the next one begins.
template <typename Format>
void blend_in_stages(const blending& call, std::span<const kob_rect> rois) {
  const auto each_region = [&](auto stage) {
    for (const kob_rect& roi : rois) {
      const kob_rect window = image_roi(roi);
      // Rectangles too small or inverted are dropped here, and the others still go ahead.
      if (rect_is_empty(window)) continue;
      stage(Format::region(call, window), row_range{0, rect_height(window)}, window);
    }
  };
  each_region([](auto region, row_range rows, kob_rect) { region.calc_gradient(rows); });
  each_region([](auto region, row_range rows, kob_rect) { region.horizontal_filter(rows); });
  // The downward and upward passes stay together for each region, in the order of `rois`. A later
  // region starts from what the earlier ones left in the planes, hence leaving::results, and where
  // two overlap its rows replace theirs in the result.
  each_region([&](auto region, row_range rows, kob_rect window) {
    region.filter_downwards(rows);
    Format::finish(call, window, leaving::results);
  });
}

template <typename Format>
void blend_regions(const blending& call, std::span<const kob_rect> rois) {
  // Stays empty for no rectangles, for several, and for a single one that image_roi() rejects. All
  // these go to blend_in_stages(), which has nothing to do when no window is left.
  const kob_rect lone_window = rois.size() == 1 ? image_roi(rois[0]) : kob_rect{};
  // Has to come before the filtering, whose rows are then written into the result.
  copy_surroundings(call.input_image, lone_window, call.result_image);
  if (rect_is_empty(lone_window)) return blend_in_stages<Format>(call, rois);
  blend_lone_window<Format>(call, lone_window);
}

// The largest rectangle that a caller may give stands for every pixel of an rgba32 image.
bool is_whole_image(std::span<const kob_rect> rois, const kob_image& image) {
  // For 640 by 480 pixels that is {0, 0, 639, 479}. Far edges are exclusive elsewhere, so
  // image_roi() would cut it down to 638 by 478.
  return rois.size() == 1 && rois[0] == kob_rect{0, 0, image.width - 1, image.height - 1};
}

}  // namespace

kob_err bilateral_filter_blender_filter_and_blend(bilateral_filter_blender_t& self,
                                                  const kob_image& input_image,
                                                  plane<const uint8_t> skin_map,
                                                  std::span<const kob_rect> rois, float sigma_s,
                                                  float sigma_r, const kob_image& result_image) {
  KOB_TRY(allocate_work_planes(self, input_image),
          "bilateral_filter_blender_calc_gradient(self, input_image, num_rois, rois)");
  const bool is_nv12 = input_image.format == kob_image_format_nv12;
  const weight_parameters parameters(sigma_s, sigma_r);
  // A luma difference weighs as much as the same difference in all three colours.
  const weight_table table = make_weight_table(parameters, is_nv12 ? colour_channels : 1);
  const blending call = {self, input_image, result_image, skin_map, table, parameters.uvWeightRate};
  if (is_nv12) {
    blend_regions<nv12_format>(call, rois);
  } else if (is_whole_image(rois, input_image)) {
    // The window is taken from the map, which must have the size of the image. As image_roi() is
    // bypassed, an odd last row or column is filtered too, and no surroundings are left to copy.
    blend_lone_window<rgba32_format>(call, skin_map.bounds());
  } else {
    blend_regions<rgba32_format>(call, rois);
  }
  return kob_success;
}

}  // namespace kob::skin_smoothing
