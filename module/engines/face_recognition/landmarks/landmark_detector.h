// The landmarks of faces in photos and in preview frames.
#pragma once

#include "module/engines/face_recognition/landmarks/head_pose.h"
#include "module/engines/face_recognition/landmarks/landmark_track.h"
#include "module/engines/face_recognition/landmarks/regression.h"

namespace kob::face_recognition {

struct preview_landmarks {
  std::optional<face_shape> shape;
  head_pose pose;  // all zero unless the shape continues or starts its track
};

// Regions lie within `gray`. A face that the regression skips has no shape.
class face_landmark_detector {
 public:
  std::optional<face_shape> SartoFacelandmarkDetector_ProcessImage(plane<const uint8_t> gray,
                                                                   const face_region& face);

  // Writes one result for each of up to max_faces faces, and ends the tracks of all others.
  void SartoFacelandmarkDetector_ProcessVideo(plane<const uint8_t> gray,
                                              std::span<const preview_face> faces,
                                              std::span<preview_landmarks> results);

 private:
  struct named_track {
    int32_t id = no_tracking_id;
    landmark_track track;
  };

  void fld_match_tracks(std::span<const preview_face> faces);

  landmark_model model_ = built_in_landmark_model();
  fld_core core_;
  std::array<named_track, max_faces> tracks_;  // in the order of the last frame's faces
};

}  // namespace kob::face_recognition
