/*
 * Decides from frame to frame whether a face's new landmarks continue its track. The first call of
 * follow records how the given rectangle relates to the shape; later calls compare the new face
 * with the previous shape by overlap, roll and landmark distance, cheapest rejection first or not,
 * all three must pass.
 */
#include "module/engines/face_recognition/landmarks/landmark_track.h"

#include "core/trigonometry.h"
#include "kob/log.h"

namespace kob::face_recognition {
namespace {

constexpr float min_overlap = 0.35f;
constexpr int max_roll_difference = 45;     // degrees
constexpr float max_shape_distance = 0.5f;  // eye distances

// Of the larger rectangle's area.
float overlap(const kob_rect& a, const kob_rect& b) {
  const kob_rect common = rect_intersection(a, b);
  if (rect_is_empty(common)) return 0;
  // Dividing by the larger area also rejects a great difference in size: an area of 10000 wholly
  // inside one of 40000 gives 0.25, below min_overlap.
  return static_cast<float>(rect_area(common)) /
         static_cast<float>(std::max(rect_area(a), rect_area(b)));
}

}  // namespace

bool landmark_track::follow(const face_shape& shape, const face_region& face,
                            const face_shape& mean_shape) {
  if (!tracked_) {
    start(shape, face.rect);
  } else if (is_continued_by(shape, face)) {
    // From the second frame on, the mean shape fitted to the landmarks is kept instead of the
    // landmarks themselves, so the next distance is measured from a regular face.
    previous_shape_ = fld_apply_fit(mean_shape, fld_fit_similarity(mean_shape, shape));
  } else {
    // The track ends with this frame, and the next call starts afresh from whatever shape it gets.
    tracked_ = false;
  }
  return tracked_;
}

void landmark_track::start(const face_shape& shape, const kob_rect& rect) {
  const box bounds = fld_shape_bounds(shape);
  const box given = to_box(rect);
  // A rectangle 120 high around bounds 150 high gives 0.8. The bounds' height divides, so the
  // shape must not be flat.
  box_scale_ = given.height() / bounds.height();
  box_offset_ = (bounds.centre() - given.centre()) * (1 / given.height());
  previous_shape_ = shape;
  tracked_ = true;
}

kob_rect landmark_track::predicted_rect() const {
  const box bounds = fld_shape_bounds(previous_shape_);
  // One ratio, that of the heights, scales both sides, so the prediction has the proportions of
  // the shape's bounds and not of the rectangle first given.
  const point size = (bounds.max - bounds.min) * box_scale_;
  const point centre = bounds.centre() + box_offset_ * size.y;
  const kob_point first = to_pixel(centre - size * 0.5f);
  const kob_point last = to_pixel(centre + size * 0.5f);
  return {first.x, first.y, last.x, last.y};
}

bool landmark_track::is_continued_by(const face_shape& shape, const face_region& face) const {
  constexpr const char* function = "SartoFacelandmarkDetector_ProcessVideo";
  if (const float ratio = overlap(predicted_rect(), face.rect); ratio < min_overlap) {
    kob_log_debug("FLD tracking validator, intersection_ratio : %8.4f @ %s():%d", ratio, function,
                  __LINE__);
    return false;
  }
  // Adding half a turn before the reduction and taking it off after gives the shorter way round:
  // 350 against 10 becomes 520, then 160, then -20, a turn of 20.
  const int32_t turn = std::abs(reduce_degree(face.angle - fld_shape_roll(shape) + 180) - 180);
  if (turn > max_roll_difference) {
    kob_log_debug("FLD tracking validator, rip diff : %d @ %s():%d", turn, function, __LINE__);
    return false;
  }
  // The previous shape comes first, so its eye distance is the unit of the limit.
  if (const float sd = fld_shape_distance(previous_shape_, shape); sd > max_shape_distance) {
    kob_log_debug("sd : %8.4f @ %s():%d", sd, function, __LINE__);
    return false;
  }
  return true;
}

}  // namespace kob::face_recognition
