// Runs, hostile face data and database edits in any order, checked against a plain model of the
// database.
#include <map>
#include <set>

#include "fuzz/input.h"
#include "kob/face_recognition.h"
#include "tests/support/handle.h"

using namespace kob;

namespace {

constexpr int side = 160;
constexpr int most_faces = 33;  // one too many
constexpr int data_size = 3002;

// Drives one handle and keeps person_of_ as a model of what its database must hold. A registration
// or an update changes the model only when the library reports success, and call compares the
// counts after every step, so a refused edit that still changed the number of faces or persons is
// caught too.
class caller {
 public:
  explicit caller(fuzz::input& in) : in_(in), picture_(in.picture(side)) {
    // The results point into data_ of this same object, so a copied or moved caller would leave
    // them on the old buffers.
    for (int i = 0; i < most_faces; ++i) results_[i].facedata.data = data_[i].data();
  }

  void call() {
    switch (in_.between(0, 9)) {
      case 0:
      case 1: run(); break;
      case 2:
      // Takes what the last run left in the first slot, or zeros before any run.
      case 3: register_face(results_[0].facedata); break;
      case 4: register_hostile_faces(); break;
      case 5: unregister_face(); break;
      case 6: unregister_person(); break;
      case 7: update_person(); break;
      case 8: set_parameters(); break;
      default: kob_face_recognition_reset(fr_.get()); person_of_.clear();
    }
    std::set<int32_t> persons;
    // Faces can share a person: faces 1 and 2 of person 5 and face 3 of person 7 count as 3 faces
    // and 2 persons.
    for (const auto& [face_id, person_id] : person_of_) persons.insert(person_id);
    fuzz::require(kob_face_recognition_get_num_faces_in_database(fr_.get()) ==
                  std::ssize(person_of_));
    fuzz::require(kob_face_recognition_get_num_persons_in_database(fr_.get()) ==
                  std::ssize(persons));
    fuzz::require(persons.size() <= 32);
  }

 private:
  int64_t face_id() {
    // around stops at 32 bits, so the limits of a 64-bit id are drawn apart. The small range makes
    // ids meet again, which duplicates and removals need.
    return in_.one_in(8) ? in_.one_of({INT64_MIN, INT64_MAX}) : in_.around(0, 40);
  }
  int32_t person_id() { return in_.around(0, 34); }

  void run() {
    const kob_image image = in_.record_of(picture_);
    const int width = picture_->width;
    const int height = picture_->height;
    const int32_t count = in_.one_in(16) ? in_.between(-1, most_faces) : in_.between(1, 3);
    std::array<kob_rect, most_faces> rects{};
    std::array<kob_point, most_faces> left{};
    std::array<kob_point, most_faces> right{};
    std::array<int32_t, most_faces> angles{};
    std::array<int32_t, most_faces> ids{};
    // Only the first four faces draw boxes and points; later ones keep zeros. A count of -1 skips
    // both loops.
    for (int i = 0; i < count && i < 4; ++i) {
      rects[i] = in_.one_in(2) ? in_.rect(width, height) : kob_rect{0, 0, width, height};
      left[i] = in_.point(width, height);
      right[i] = in_.point(width, height);
      angles[i] = in_.around(0, 360);
    }
    for (int i = 0; i < count; ++i) ids[i] = in_.one_in(8) ? in_.around(0, 40) : i;

    kob_face_recognition* fr = fr_.get();
    kob_face_recognition_result* out = results_.data();
    const bool in_preview = in_.one_in(2);
    const bool by_eyes = in_.one_in(2);
    kob_err outcome = kob_success;
    if (in_preview && by_eyes) {
      outcome = kob_face_recognition_run_in_preview(fr, &image, count, left.data(), right.data(),
                                                    ids.data(), out);
    } else if (in_preview) {
      outcome = kob_face_recognition_run_in_preview_with_rect(fr, &image, count, rects.data(),
                                                              angles.data(), ids.data(), out);
    } else if (by_eyes) {
      outcome =
          kob_face_recognition_run_in_image(fr, &image, count, left.data(), right.data(), out);
    } else {
      outcome = kob_face_recognition_run_in_image_with_rect(fr, &image, count, rects.data(),
                                                            angles.data(), out);
    }
    // first(count) in check_names has no meaning for a count of -1, so the check may only follow a
    // success.
    if (outcome == kob_success) check_names(count);
  }

  void check_names(int32_t count) const {
    std::set<int32_t> names;
    for (const auto& [face, similarity] : std::span(results_).first(count)) {
      // An unnamed face must carry -1000, and no person may be named twice in one run: ids 3, -1,
      // 3 fail at the third, where insert reports a duplicate.
      fuzz::require(face.person_id < 0 ? similarity == -1000 : names.insert(face.person_id).second);
    }
  }

  void register_face(kob_face_recognition_facedata face) {
    if (in_.one_in(2)) face.face_id = face_id();
    face.person_id = person_id();
    if (kob_face_recognition_register_facedata(fr_.get(), &face) == kob_success) {
      // emplace refuses a face id that the model already has, so a second success for the same id
      // stops the fuzzer.
      fuzz::require(person_of_.emplace(face.face_id, face.person_id).second);
    }
  }

  void register_hostile_faces() {
    for (int n = in_.between(1, 40); n > 0; --n) {
      std::vector<uint8_t> data = in_.bytes(in_.between(0, 4));
      data.resize(data_size, in_.one_of<uint8_t>({0x7F, 0x80, 0xFF, 0}));
      // Makes the faces of a batch differ even when no bytes are left to draw.
      data[data_size / 2] = n;
      register_face({.face_id = n, .data = data.data()});
    }
  }

  void unregister_face() {
    const int64_t id = face_id();
    const bool removed = kob_face_recognition_unregister_facedata(fr_.get(), id) == kob_success;
    // Checks both ways: a known id must be removed, and an unknown one must be refused.
    fuzz::require(removed == (person_of_.erase(id) > 0));
  }

  void unregister_person() {
    const int32_t id = person_id();
    const bool removed = kob_face_recognition_unregister_person(fr_.get(), id) == kob_success;
    fuzz::require(removed ==
                  (std::erase_if(person_of_, [&](auto face) { return face.second == id; }) > 0));
  }

  void update_person() {
    const int64_t face = face_id();
    const int32_t person = person_id();
    if (kob_face_recognition_update_person(fr_.get(), face, person) == kob_success) {
      // at throws for a face that is not in the model, so a success for an unknown face ends the
      // run.
      person_of_.at(face) = person;
    }
  }

  void set_parameters() {
    const kob_face_recognition_parameters parameters = {in_.around(1, 8)};
    kob_face_recognition_set_parameters(fr_.get(), &parameters);
  }

  fuzz::input& in_;
  test::picture picture_;
  test::handle<kob_face_recognition> fr_ = KOB_HANDLE(face_recognition);
  std::array<kob_face_recognition_result, most_faces> results_{};
  std::array<std::array<uint8_t, data_size>, most_faces> data_{};
  std::map<int64_t, int32_t> person_of_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::input in(data, size);
  caller caller(in);
  for (int calls = 0; calls < 24 && !in.exhausted(); ++calls) caller.call();
  return 0;
}
