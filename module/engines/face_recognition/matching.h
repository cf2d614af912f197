// Compares a face with the database, and decides whether that is enough for a name.
#pragma once

#include "module/engines/face_recognition/face_database.h"

namespace kob::face_recognition {

inline constexpr int32_t no_person = -10000;
inline constexpr int64_t no_face_id = -1;
inline constexpr int32_t exact_similarity = 65535;

struct match_record {
  static constexpr int32_t unscored = -10000;

  int64_t face_id = no_face_id;  // of the best node
  int32_t person_id = no_person;
  bool exact = false;  // that node holds the very same bytes
  int32_t best = unscored;
  int32_t reference = unscored;  // the best similarity with the reference set

  bool has_person() const { return person_id != no_person; }
};

match_record match_face_in_database(const face_feature& feature, const face_database& database);

// The rule for still images.
bool is_accepted(const match_record& match);

// The last observations of a face in preview.
class match_ring {
 public:
  void add(const match_record& match);

  // A record with the person of three observations running and their best similarity, or without a
  // person. The newest and the oldest observation count as neighbours. Angles are in degrees.
  match_record vote_recent_matches(float pitch, float yaw) const;

 private:
  static constexpr int size = 5;

  std::array<match_record, size> entries_;
  int next_ = 0;
};

}  // namespace kob::face_recognition
