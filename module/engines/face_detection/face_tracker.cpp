/*
 * Follows a list of faces from frame to frame and gives each an id. reset sets the geometry that
 * every frame must share, so it has to come before track. track lets each face follow itself and
 * turns to the detector for those that get lost; register_or_update takes in a face from outside
 * unless a followed one overlaps it. Removal does not keep the list's order, so a face is known by
 * its id and not by its place.
 */
#include "module/engines/face_detection/face_tracker.h"

#include "core/failure.h"

namespace kob::face_detection {

kob_err face_tracker::construct(uint64_t rop_rip_flags, float min_face_ratio,
                                uint32_t max_num_faces, face_detector& detector) {
  // Only borrowed: the detector has to outlive the tracker's use of it.
  face_detector_ = &detector;
  KOB_PASS(set_rop_rip(rop_rip_flags));
  KOB_PASS(set_min_face_ratio(min_face_ratio));
  return set_max_num_faces(max_num_faces);
}

kob_err face_tracker::set_max_num_faces(uint32_t num_faces) {
  KOB_REQUIRE(num_faces > 0 && num_faces <= FD_MAX_SUPPORTED_FACES);
  max_num_faces_ = num_faces;
  tracked_faces_.truncate(num_faces);
  return kob_success;
}

kob_err face_tracker::set_min_face_ratio(float ratio) {
  KOB_REQUIRE(ratio > 0.0f && ratio < 1.0f);
  if (ratio == min_face_ratio_) return kob_success;
  min_face_ratio_ = ratio;
  for (size_t i = 0; i < tracked_faces_.size();) {
    if (is_too_small(tracked_faces_[i]->face())) {
      tracked_faces_.remove_unordered(i);
    } else {
      ++i;
    }
  }
  return kob_success;
}

kob_err face_tracker::set_rop_rip(uint64_t rop_rip_flags) {
  KOB_REQUIRE(rop_rip_flags > 0 && rop_rip_flags <= FD_ENTIRE_ROP_RIP_FLAGS);
  rop_rip_flags_ = rop_rip_flags;
  return kob_success;
}

void face_tracker::reset(const frame_geometry& geometry) {
  tracked_faces_.clear();
  // Ids start again at 0, so they are unique only between two resets.
  next_tracking_id_ = 0;
  geometry_ = geometry;
}

kob_err face_tracker::track(const kob_image& img) {
  KOB_REQUIRE(geometry_.width == img.width && geometry_.height == img.height,
              "this->image_width_ == img.width && this->image_height_ == img.height");
  KOB_REQUIRE(geometry_.rotation == img.rotation, "this->image_rotation_ == img.rotation");
  for (size_t i = 0; i < tracked_faces_.size();) {
    tracked_face& face = *tracked_faces_[i];
    face.track(img);
    // A lost face gets a second chance from the detector, and is removed only if it is still lost
    // after that.
    if (face.is_lost()) {
      KOB_TRY(face.redetect(img, *face_detector_, rop_rip_flags_),
              "this->tracked_faces_[i]->redetect(img, this->face_detector_, this->rop_rip_flags_)");
    }
    if (face.is_lost()) {
      tracked_faces_.remove_unordered(i);
    } else {
      ++i;
    }
  }
  return kob_success;
}

kob_err face_tracker::register_or_update(const kob_image& img, const fd_face& face) {
  const bool is_followed = std::ranges::any_of(tracked_faces_, [&](const auto& other) {
    return is_face_overlapping(face.rect, other->face().rect);
  });
  // A face that is turned down is not an error. Equality is enough for the limit, as
  // set_max_num_faces cuts the list when it lowers it.
  if (is_followed || num_faces() == max_num_faces_ || is_too_small(face)) return kob_success;

  // One pose found the face; its neighbours may know its angles better.
  owned<tracked_face> new_face = make_owned<tracked_face>(img, face, next_tracking_id_);
  KOB_ASSERT(new_face, "tracked_face != NULL");
  KOB_TRY(new_face->redetect(img, *face_detector_, rop_rip_flags_),
          "tracked_face->redetect(img, this->face_detector_, this->rop_rip_flags_)");
  // An id is used up only once redetect has succeeded; after a failure the next face gets it.
  ++next_tracking_id_;
  tracked_faces_.push_back(std::move(new_face));
  return kob_success;
}

face_list face_tracker::get_faces() const {
  face_list faces;
  for (const owned<tracked_face>& tracked : tracked_faces_) faces.push_back(tracked->face());
  return faces;
}

bool face_tracker::is_too_small(const fd_face& face) const {
  // A width equal to the least side is kept: at a ratio of 0.25 in 640 by 480, 119 is too small
  // and 120 is not.
  return rect_width(face.rect) < face_side(min_face_ratio_, geometry_.width, geometry_.height);
}

}  // namespace kob::face_detection
