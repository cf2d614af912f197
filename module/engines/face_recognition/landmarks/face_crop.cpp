/*
 * Fits a crop to a face and makes the crop's gradients on demand. fld_crop_face only settles the
 * geometry: nearly upright faces are scaled, others are turned by a similarity transform.
 * gradients then has fill sample and differentiate the part asked for, unless filled_ already
 * covers it. fld_crop_face must therefore have succeeded first, and the source image is still read
 * by later calls of gradients.
 */
#include "module/engines/face_recognition/landmarks/face_crop.h"

#include "core/trigonometry.h"
#include "kob/log.h"
#include "module/engines/face_recognition/sampling.h"

namespace kob::face_recognition {
namespace {

constexpr int max_upright_roll = 14;  // degrees
constexpr float face_height = 128;    // crop pixels
constexpr float margin = 0.6f;        // of the rectangle, on every side of an upright crop

// Where a rotated crop has the rectangle's top left corner and its centre.
struct anchors {
  point corner;
  point centre;

  point middle() const { return (corner + centre) * 0.5f; }
};
// The corner lies 64 pixels from the centre on both axes, so a square rectangle comes out 128
// pixels high, like face_height, in the middle of a crop of 320.
constexpr anchors crop_anchors = {{96, 96}, {160, 160}};

// fill rounds its area outwards to sampling_width_step. These keep the rounded area within the
// buffers and its width valid for compute_gradients.
static_assert(face_crop::max_side % sampling_width_step == 0);
static_assert(sampling_width_step % gradient_width_step == 0);

// Scale and rotation follow from the vectors between the anchors: the dot product over |s|² is
// scale times cosine, the cross product over |s|² scale times sine. With s = (-64, -64) and d =
// (-32, -32) that is 4096 / 8192 = 0.5 and 0. The anchors of `from` must differ, since |s|²
// divides.
similarity_transform map_anchors(const anchors& from, const anchors& to) {
  const point s = from.corner - from.centre;
  const point d = to.corner - to.centre;
  return {from.middle(), to.middle(), dot(s, d) / dot(s, s), cross(s, d) / dot(s, s)};
}

similarity_transform fld_map_point(const anchors& from, const anchors& to) {
  similarity_transform map = map_anchors(from, to);
  map.to = map.to + point{0.5f, 0.5f};
  return map;
}

// The sine and cosine are Q16. The products are 64 bits wide so that large offsets do not
// overflow, and the shift rounds towards minus infinity.
kob_point fld_rotate_point(kob_point p, kob_point centre, int32_t angle) {
  const int64_t cosine = cos_degree(angle);
  const int64_t sine = sin_degree(angle);
  const int x = p.x - centre.x;
  const int y = p.y - centre.y;
  return saturated_point(centre.x + ((cosine * x - sine * y) >> 16),
                         centre.y + ((sine * x + cosine * y) >> 16));
}

// The first and last source pixel of an upright crop along one axis.
std::pair<int, int> with_margin(int low, int high, int size) {
  // For 100 to 200 the reach is 60, giving 40.5 and 260.5 before conversion. The results are then
  // held within the image, so a face near an edge gets a smaller margin there.
  const float reach = margin * static_cast<float>(high - low);
  return {std::max(0, saturate_to_int32(static_cast<float>(low) + 0.5f - reach)),
          std::min(size - 1, saturate_to_int32(static_cast<float>(high) + 0.5f + reach))};
}

}  // namespace

bool face_crop::fld_crop_face(plane<const uint8_t> gray, const face_region& face) {
  gray_ = gray;
  // Whatever the buffers hold belongs to the former face, so nothing counts as filled any more.
  filled_ = {};
  if (std::abs(face.angle) <= max_upright_roll) return crop_upright(face.rect);
  crop_rotated(face);
  return true;
}

bool face_crop::crop_upright(const kob_rect& rect) {
  const float scale = face_height / static_cast<float>(rect_height(rect));
  const auto [x0, x1] = with_margin(rect.left, rect.right, gray_.width);
  const auto [y0, y1] = with_margin(rect.top, rect.bottom, gray_.height);
  columns_ = to_pixel(static_cast<float>(x1 - x0 + 1) * scale);
  rows_ = to_pixel(static_cast<float>(y1 - y0 + 1) * scale);
  // Checked before the origin, step and transform are written. After false they still describe the
  // former face while the sides are already new, so the crop must not be used.
  if (rows_ > max_side || columns_ > max_side) {
    constexpr const char* function = "fld_crop_resize_image_whole";
    kob_log_debug("err, rows2 : %d @ %s():%d", rows_, function, __LINE__);
    kob_log_debug("err, cols2 : %d @ %s():%d", columns_, function, __LINE__);
    return false;
  }
  origin_ = {x0, y0};
  // A rectangle 256 pixels high has scale 0.5 and hence a step of 512, two source pixels for each
  // crop pixel.
  step_ = saturate_to_int32(256 / scale);
  transform_ = {.rotated = false,
                .to_crop = {to_point(origin_), {}, scale, 0},
                .to_image = {{}, to_point(origin_), 1 / scale, 0}};
  return true;
}

void face_crop::crop_rotated(const face_region& face) {
  const kob_point centre = rect_centre(face.rect);
  const kob_point corner = fld_rotate_point({face.rect.left, face.rect.top}, centre, face.angle);
  const anchors in_image = {to_point(corner), to_point(centre)};
  // A rotated crop has a fixed size, so unlike an upright one it cannot turn out too large.
  columns_ = rows_ = max_side;
  sampling_ = map_anchors(crop_anchors, {to_point(to_pixel(in_image.corner)), in_image.centre});
  transform_ = {.rotated = true,
                .to_crop = fld_map_point(in_image, crop_anchors),
                .to_image = fld_map_point(crop_anchors, in_image)};
}

plane<const gradient> face_crop::gradients(const kob_rect& area) {
  // A gradient needs the pixels around it.
  const auto grown = [&](int by) {
    return rect_intersection(saturated_rect(int64_t{area.left} - by, int64_t{area.top} - by,
                                            int64_t{area.right} + by, int64_t{area.bottom} + by),
                             {0, 0, columns_, rows_});
  };
  constexpr int room_to_move = 4;  // pixels; spares most later stages another fill
  const kob_rect needed = grown(1);
  // filled_ contains the needed area exactly when their intersection is that area. An area wholly
  // off the crop needs no fill.
  if (!rect_is_empty(needed) && rect_intersection(needed, filled_) != needed) {
    fill(grown(1 + room_to_move));
  }
  return {gradients_.data(), columns_, rows_, max_side};
}

void face_crop::fill(const kob_rect& area) {
  filled_ = {area.left - area.left % sampling_width_step, area.top,
             round_up(area.right, sampling_width_step), area.bottom};
  // The planes span the whole buffers, not just columns_ by rows_, because rounding can take the
  // right edge past columns_.
  const plane<uint8_t> pixels = {pixels_.data(), max_side, max_side, max_side};
  if (transform_.rotated) {
    sample_rotated(gray_, sampling_, pixels, filled_);
  } else {
    sample_upright(gray_, origin_, step_, pixels, filled_);
  }
  // The first and last rows lack a neighbour and are left out. The outer columns stay in, to keep
  // the width a multiple of the step, though their gradients use a pixel outside the filled area;
  // the extra pixel of grown(1) keeps them out of the area asked for, except at the crop's rim.
  const kob_rect inner = {filled_.left, filled_.top + 1, filled_.right, filled_.bottom - 1};
  if (rect_is_empty(inner)) return;
  const plane<gradient> gradients = {gradients_.data(), max_side, max_side, max_side};
  compute_gradients(pixels.cropped(inner), gradients.cropped(inner));
}

}  // namespace kob::face_recognition
