/*
 * Keeps the registered faces in one array and answers questions by walking through it; the number
 * of persons is counted afresh, not stored. A change runs its checks first and writes last, which
 * is how a refused one leaves no trace. Face ids and features stay unique because append() is the
 * only way in.
 */
#include "module/engines/face_recognition/face_database.h"

#include "core/failure.h"

namespace kob::face_recognition {

using node = face_database_node;

kob_err face_database::append(const node& added) {
  // A repeated id or an equal feature is reported as a wrong argument, even when the database is
  // full.
  if (added.person_id < 0 || has_face_id(added.face_id) || has_feature(added.feature)) {
    return kob_err_invalid_argument;
  }
  if (!has_room_for_face_of(added.person_id)) return kob_err_database_full;
  return nodes_.push_back(added) ? kob_success : kob_err_nomem;
}

kob_err face_database::remove_face(int64_t face_id) {
  const node* found = std::ranges::find(nodes_, face_id, &node::face_id);
  if (found == nodes_.end()) return err_not_registered;
  nodes_.erase(found - nodes_.begin());
  return kob_success;
}

kob_err face_database::remove_person(int32_t person_id) {
  // The faces that stay move forward in their order, and the cut drops the leftovers behind them.
  // Without a match nothing moves.
  const node* end = std::remove_if(nodes_.begin(), nodes_.end(),
                                   [&](const node& n) { return n.person_id == person_id; });
  if (end == nodes_.end()) return err_not_registered;
  nodes_.truncate(end - nodes_.begin());
  return kob_success;
}

kob_err face_database::set_person(int64_t face_id, int32_t person_id) {
  if (person_id < 0) return kob_err_invalid_argument;
  node* found = std::ranges::find(nodes_, face_id, &node::face_id);
  if (found == nodes_.end()) return err_not_registered;
  if (!has_room_for_face_of(person_id)) return kob_err_database_full;
  found->person_id = person_id;
  return kob_success;
}

bool face_database::has_face_id(int64_t face_id) const {
  return std::ranges::find(nodes_, face_id, &node::face_id) != nodes_.end();
}

int32_t face_database::count_faces_of_person(int32_t person_id) const {
  return static_cast<int32_t>(std::ranges::count(nodes_, person_id, &node::person_id));
}

int32_t face_database::persons_in_database() const {
  const auto is_first_of_its_person = [&](const node& n) {
    // This compares addresses, so the node must come by reference. Persons 7, 7, 3 count as 2.
    return std::ranges::find(nodes_, n.person_id, &node::person_id) == &n;
  };
  return static_cast<int32_t>(std::ranges::count_if(nodes_, is_first_of_its_person));
}

bool face_database::has_feature(const face_feature& feature) const {
  return std::ranges::find(nodes_, feature, &node::feature) != nodes_.end();
}

bool face_database::has_room_for_face_of(int32_t person_id) const {
  const int32_t faces = count_faces_of_person(person_id);
  // A new person needs one of the 32 places, a known one fewer than 10 faces.
  return faces == 0 ? persons_in_database() < max_persons : faces < max_faces_per_person;
}

}  // namespace kob::face_recognition
