// The registered faces, in the order of their registration.
#pragma once

#include "core/buffer.h"
#include "kob/types.h"
#include "module/engines/face_recognition/features/face_feature.h"

namespace kob::face_recognition {

inline constexpr int32_t max_persons = 32;
// With 32 persons this allows 320 faces in all.
inline constexpr int32_t max_faces_per_person = 10;

// One face. The nodes with the same person_id make up a person, who is gone with the last of them.
struct face_database_node {
  int64_t face_id;
  int32_t person_id;
  face_feature feature;
};

// A refused change leaves the database as it was.
class face_database {
 public:
  kob_err append(const face_database_node& node);
  kob_err remove_face(int64_t face_id);
  kob_err remove_person(int32_t person_id);
  kob_err set_person(int64_t face_id, int32_t person_id);
  void clear() { nodes_.clear(); }

  bool has_face_id(int64_t face_id) const;
  int32_t faces_in_database() const { return static_cast<int32_t>(nodes_.size()); }
  int32_t count_faces_of_person(int32_t person_id) const;
  int32_t persons_in_database() const;

  // Shows the array itself, so a later change may move or remove what the span points to.
  std::span<const face_database_node> nodes() const { return nodes_; }

 private:
  // Looks for an equal feature, not a similar one.
  bool has_feature(const face_feature& feature) const;
  bool has_room_for_face_of(int32_t person_id) const;

  growing_array<face_database_node> nodes_;
};

}  // namespace kob::face_recognition
