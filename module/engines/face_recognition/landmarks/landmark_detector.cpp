/*
 * Runs the landmark regression on single photos and on the faces of preview frames, where each
 * face also carries a track from one frame to the next. Tracks are matched first, so that index i
 * means the same face in `faces`, `tracks_` and `results`.
 */
#include "module/engines/face_recognition/landmarks/landmark_detector.h"

namespace kob::face_recognition {

std::optional<face_shape> face_landmark_detector::SartoFacelandmarkDetector_ProcessImage(
    plane<const uint8_t> gray, const face_region& face) {
  return fld_regress_landmarks(core_, model_, gray, face);
}

void face_landmark_detector::SartoFacelandmarkDetector_ProcessVideo(
    plane<const uint8_t> gray, std::span<const preview_face> faces,
    std::span<preview_landmarks> results) {
  fld_match_tracks(faces);
  for (size_t i = 0; i < faces.size(); ++i) {
    const face_region& region = faces[i].region;
    const std::optional<face_shape> shape = fld_regress_landmarks(core_, model_, gray, region);
    results[i] = {shape, {}};
    if (!shape) {
      // A face without a shape loses its track, so its next shape starts a new one.
      tracks_[i].track = {};
    } else if (tracks_[i].track.follow(*shape, region, model_.mean_shape)) {
      results[i].pose = fld_estimate_head_pose(*shape, gray.width, gray.height);
    }
  }
}

void face_landmark_detector::fld_match_tracks(std::span<const preview_face> faces) {
  // Taking the old tracks out first drops those whose id is absent from this frame.
  const auto previous = std::exchange(tracks_, {});
  for (size_t i = 0; i < faces.size(); ++i) {
    const auto known = std::ranges::find(previous, faces[i].tracking_id, &named_track::id);
    tracks_[i] = known != previous.end() ? *known : named_track{faces[i].tracking_id};
  }
}

}  // namespace kob::face_recognition
