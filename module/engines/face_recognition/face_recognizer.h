// Names the faces of photos and preview frames after the faces in its database.
#pragma once

#include "module/engines/face_recognition/features/analyzer.h"
#include "module/engines/face_recognition/landmarks/landmark_detector.h"
#include "module/engines/face_recognition/tracking_slots.h"

namespace kob::face_recognition {

inline constexpr int32_t max_faces_per_frame = 8;

// As it stands for a face that could not be described.
struct face_result {
  static constexpr int32_t no_similarity = -1000;

  int64_t face_id = no_face_id;
  int32_t person_id = no_person;
  int32_t similarity = no_similarity;
  face_feature feature{};
};

using face_results = std::span<const face_result>;

class face_recognizer {
 public:
  explicit face_recognizer(owned<face_feature_analyzer> analyzer)
      : analyzer_(std::move(analyzer)) {}

  // Empties the database and forgets the faces of the stream. Face ids go on counting.
  void SartoFaceRecognizer_Init();

  kob_err SartoFaceRecognizer_RegisterFace_Feature(const face_database_node& node);
  face_database& database() { return database_; }

  // Up to max_faces faces within `gray`, which has packed rows. The results last until the next
  // run.
  face_results SartoFaceRecognizer_ProcessImage(plane<const uint8_t> gray,
                                                std::span<const face_region> faces);
  face_results SartoFaceRecognizer_ProcessFrame(plane<const uint8_t> gray,
                                                std::span<const preview_face> faces);

  int32_t faces_per_frame() const { return faces_per_frame_; }
  void set_faces_per_frame(int32_t count) { faces_per_frame_ = count; }

 private:
  face_result recognise(plane<const uint8_t> gray, const face_region& face);
  void process_preview_faces(plane<const uint8_t> gray, std::span<const preview_face> faces,
                             std::span<const int> batch);
  int64_t face_id_for(const match_record& match);
  void resolve_duplicates(size_t count, auto on_name_lost);

  face_landmark_detector detector_;
  owned<face_feature_analyzer> analyzer_;
  face_database database_;
  tracking_slots slots_;
  std::array<face_result, max_faces> results_;
  int32_t faces_per_frame_ = max_faces_per_frame;
  int64_t last_face_id_ = 0;  // handed out or registered
};

kob_err SartoFaceRecognizer_Create(owned<face_recognizer>& engine);

}  // namespace kob::face_recognition
