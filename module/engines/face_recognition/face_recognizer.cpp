/*
 * Finds, describes and matches faces, for single photos and for a stream of preview frames. A
 * photo takes each of its faces through landmarks, feature and database match in one go. A preview
 * frame does this only for the batch that `slots_` schedules, and reads what it reports from the
 * slots. Both write into the one `results_` array, so the next run overwrites the span that was
 * returned. Both end by taking away double names, which in preview also empties the slot of the
 * face that lost.
 */
#include "module/engines/face_recognition/face_recognizer.h"

#include "core/failure.h"

namespace kob::face_recognition {
namespace {

void give_name(face_result& result, const match_record& match) {
  result.person_id = match.person_id;
  result.similarity = match.best;
}

void take_name(face_result& result) {
  result.person_id = no_person;
  result.similarity = face_result::no_similarity;
}

}  // namespace

kob_err SartoFaceRecognizer_Create(owned<face_recognizer>& engine) {
  owned<face_feature_analyzer> analyzer;
  KOB_PASS(face_feature_analyzer_create(analyzer));
  engine = make_owned<face_recognizer>(std::move(analyzer));
  return engine ? kob_success : kob_err_nomem;
}

void face_recognizer::SartoFaceRecognizer_Init() {
  database_.clear();
  slots_.reset();
}

kob_err face_recognizer::SartoFaceRecognizer_RegisterFace_Feature(const face_database_node& node) {
  KOB_PASS(database_.append(node));
  // New ids go on from the latest registered id, not from the highest: after 50 and then 7, the
  // next is 8, unless the database has it.
  last_face_id_ = node.face_id;
  return kob_success;
}

// Of the faces that are named as one person, the first of the most similar keeps the name.
void face_recognizer::resolve_duplicates(size_t count, auto on_name_lost) {
  for (size_t i = 0; i < count; ++i) {
    // Face i may itself lose its name on the way, so the condition looks again each time. With
    // similarities 10, 30, 30 for one person, the second face beats the first, which ends this
    // loop; then the third loses the tie with the second.
    for (size_t m = i + 1; m < count && results_[i].person_id != no_person; ++m) {
      if (results_[m].person_id != results_[i].person_id) continue;
      const size_t loser = results_[m].similarity > results_[i].similarity ? i : m;
      take_name(results_[loser]);
      on_name_lost(loser);
    }
  }
}

face_results face_recognizer::SartoFaceRecognizer_ProcessImage(plane<const uint8_t> gray,
                                                               std::span<const face_region> faces) {
  for (size_t i = 0; i < faces.size(); ++i) results_[i] = recognise(gray, faces[i]);
  resolve_duplicates(faces.size(), [](size_t) {});
  return std::span(results_).first(faces.size());
}

face_result face_recognizer::recognise(plane<const uint8_t> gray, const face_region& face) {
  const std::optional<face_shape> shape =
      detector_.SartoFacelandmarkDetector_ProcessImage(gray, face);
  if (!shape) return {};
  face_result result = {.feature = analyzer_->extract_face_feature(gray, *shape)};
  const match_record match = match_face_in_database(result.feature, database_);
  // The id is set whether or not the match is accepted, so a stranger in a photo gets one too.
  result.face_id = face_id_for(match);
  if (is_accepted(match)) give_name(result, match);
  return result;
}

face_results face_recognizer::SartoFaceRecognizer_ProcessFrame(
    plane<const uint8_t> gray, std::span<const preview_face> faces) {
  const face_batch batch = slots_.schedule(faces, faces_per_frame_);
  if (!batch.empty()) process_preview_faces(gray, faces, batch);

  for (int j = 0; j < std::ssize(faces); ++j) {
    results_[j] = {};
    const tracking_slot* slot = slots_.find(faces[j].tracking_id);
    // A zero feature is the mark that process_preview_faces leaves when it finds no landmarks;
    // such a face is reported with default values.
    if (!slot || slot->feature == face_feature{}) continue;
    const bool is_fresh = std::ranges::count(batch, j) != 0;
    // Only a face processed in this frame may draw a new id. Drawing one for the rest as well
    // would use up ids on every frame for unchanged data.
    results_[j].face_id = is_fresh ? face_id_for(slot->match) : slot->match.face_id;
    results_[j].feature = slot->feature;
    if (slot->is_recognised()) give_name(results_[j], slot->match);
  }
  // A face has a name only if its slot was found above, so the lookup cannot fail here. Without
  // the reset, the slot would bring the lost name back in the next frame.
  resolve_duplicates(faces.size(), [&](size_t j) { *slots_.find(faces[j].tracking_id) = {}; });
  return std::span(results_).first(faces.size());
}

void face_recognizer::process_preview_faces(plane<const uint8_t> gray,
                                            std::span<const preview_face> faces,
                                            std::span<const int> batch) {
  std::array<preview_face, max_faces_per_frame> chosen{};
  std::array<preview_landmarks, max_faces_per_frame> landmarks;
  // Copied in batch order, so that landmarks[b] belongs to chosen[b].
  std::ranges::transform(batch, chosen.begin(), [&](int j) { return faces[j]; });
  detector_.SartoFacelandmarkDetector_ProcessVideo(gray, std::span(chosen).first(batch.size()),
                                                   landmarks);

  for (size_t b = 0; b < batch.size(); ++b) {
    tracking_slot& slot = *slots_.find(chosen[b].tracking_id);
    const auto& [shape, pose] = landmarks[b];
    if (shape) {
      slot.feature = analyzer_->extract_face_feature(gray, *shape);
      slot.update_tracking_slot(match_face_in_database(slot.feature, database_), pose);
    } else {
      slot.feature = {};
      // Counted by hand, because update_tracking_slot is not called without a match.
      ++slot.attempts;
    }
  }
}

// Face data that is in the database keeps its id; any other gets the next that is not in there.
int64_t face_recognizer::face_id_for(const match_record& match) {
  if (match.exact) return match.face_id;
  do {
    // Starting again at 1 avoids signed overflow. With 4 as the last id and 5 and 6 in the
    // database, the loop ends at 7.
    last_face_id_ = last_face_id_ == INT64_MAX ? 1 : last_face_id_ + 1;
  } while (database_.has_face_id(last_face_id_));
  return last_face_id_;
}

}  // namespace kob::face_recognition
