/*
 * Finds the database node most similar to a face and weighs its score against a reference set of
 * faces. A still image is judged on that one record by is_accepted. In preview the records go into
 * a ring, and a vote looks for the same person in neighbouring entries.
 */
#include "module/engines/face_recognition/matching.h"

#include "module/engines/face_recognition/features/projection_model.h"

namespace kob::face_recognition {
namespace {

// A high score is enough alone; a lower one must also beat the reference by more than clear_lead.
bool reaches(const match_record& match, int32_t level, int32_t level_with_lead) {
  return match.best > level ||
         (match.best - match.reference > level::clear_lead && match.best > level_with_lead);
}

}  // namespace

match_record match_face_in_database(const face_feature& feature, const face_database& database) {
  match_record match;
  for (const face_database_node& node : database.nodes()) {
    // The reference stays unscored here, so the lead of an exact match is 65535 + 10000.
    if (node.feature == feature) return {node.face_id, node.person_id, true, exact_similarity};
    // On equal scores the earlier node stays.
    if (const int32_t score = feature_similarity(feature, node.feature); score > match.best) {
      match = {node.face_id, node.person_id, false, score};
    }
  }
  if (match.has_person()) {
    match.reference =
        std::max(match.reference, reference_similarity(feature, built_in_reference_set()));
  }
  return match;
}

bool is_accepted(const match_record& match) {
  return match.best > match.reference && reaches(match, level::likely, level::weak);
}

void match_ring::add(const match_record& match) {
  entries_[next_] = match;
  next_ = (next_ + 1) % size;
}

match_record match_ring::vote_recent_matches(float pitch, float yaw) const {
  constexpr float turned = 25;  // degrees, downward or to the image's left only
  constexpr int deciding_length = 3;
  const int32_t weak = pitch < turned && yaw < turned ? level::weak_frontal : level::weak;

  // Any observation may open a run; only a confident one extends it.
  match_record run = entries_[0];
  int length = 1;
  match_record winner;
  // A run has to exceed this, so three is the shortest that wins, and of equal runs the first
  // stays.
  int longest = deciding_length - 1;
  // Goes round past the start so that a run over the seam is found: entries 4, 0 and 1 are visits
  // 4, 5 and 6. An open run may go on to visit 9.
  for (int visit = 1; visit <= size + 1 || (length > 1 && visit < 2 * size); ++visit) {
    const match_record& entry = entries_[visit % size];
    // An entry below its own reference counts as nobody and breaks the run.
    const int32_t person = entry.best >= entry.reference ? entry.person_id : no_person;
    if (person != no_person && person == run.person_id && reaches(entry, level::strong, weak)) {
      run.best = std::max(run.best, entry.best);
      if (++length > longest) {
        longest = length;
        winner = run;
      }
    } else {
      run = {.person_id = person, .best = entry.best};
      length = 1;
    }
  }
  return winner;
}

}  // namespace kob::face_recognition
