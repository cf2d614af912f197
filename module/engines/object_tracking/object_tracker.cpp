/*
 * Follows a target from frame to frame: a start is predicted, mean shift settles the box at one of
 * three sizes, the new look may join the models, and a detector either learns or searches. The
 * similarity that mean shift reports steers the later phases. init() has to succeed first, because
 * track() builds on its format, frame size, first model and centres. Within track() the current
 * box is at the working scale and is converted back at the end, while the centres stay in the
 * caller's pixels, so that frames worked on at different rates can be compared.
 */
#include "module/engines/object_tracking/object_tracker.h"

#include <cmath>

#include "core/failure.h"
#include "module/engines/object_tracking/seed_box.h"
#include "module/engines/object_tracking/surroundings.h"

namespace kob::object_tracking {
namespace {

// The target's shorter side, in pixels.
constexpr float working_side = 40;
// Above working_side, so that a target slightly over 40 pixels is used as it is and not resampled
// by a factor close to 1.
constexpr int max_unscaled_side = 48;

// The box against the first one.
constexpr float min_scale = 0.75f;
constexpr float max_scale = 3;
constexpr float shrink_factor = 0.95f;
constexpr float grow_factor = 1.05f;

// Similarities of a window to the representative model.
constexpr float poor_match = 0.5f;        // below it, a frame counts toward losing the target
constexpr float fair_match = 0.7f;        // above it, a model may be added or a detection accepted
constexpr float good_match = 0.75f;       // below it, the detector searches instead of learning
constexpr float confident_match = 0.95f;  // above it, the detector takes samples

constexpr int max_poor_frames = 5;
constexpr int frames_before_prediction = 3;
constexpr float max_steady_motion = 10;  // caller's pixels per frame
constexpr int max_boxes_per_side = 10;   // the detector leaves smaller targets alone
constexpr double min_confidence = 0.1;   // of a detection

// Units of the detector's learning per frame; a confident frame also pays for its samples.
constexpr int ordinary_budget = 40;
constexpr int confident_budget = 30;

// The window sizes that successive frames search at, with the texts of their failure lines.
struct search_size {
  double factor;
  const char* context;
};

constexpr search_size search_sizes[] = {
    {1.0,
     "from sod_detection(&ot->sod, (char*) img, width, height, ot->bounding_box_cur.width, "
     "ot->bounding_box_cur.height, 1.0f, &confidence_detector_10, &temp_10, ot->num_frame % 5)"},
    {0.8,
     "from sod_detection(&ot->sod, (char*) img, width, height, ot->bounding_box_cur.width, "
     "ot->bounding_box_cur.height, 0.8f, &confidence_detector_09, &temp_09, ot->num_frame % 5)"},
    {1.2,
     "from sod_detection(&ot->sod, (char*) img, width, height, ot->bounding_box_cur.width, "
     "ot->bounding_box_cur.height, 1.2f, &confidence_detector_11, &temp_11, ot->num_frame % 5)"}};

// Cuts a side to half of the frame's, about its middle.
void cap_to_half(int32_t& start, int32_t& length, int frame_length) {
  if (length <= frame_length / 2) return;
  // The middle stays in place: in a frame of 120, a start of 10 and a length of 100 become 10 + 50
  // - 30 = 30 and 60, both centred on 60.
  start += length / 2 - frame_length / 4;
  length = frame_length / 2;
}

}  // namespace

kob_err object_tracker_create(owned<object_tracker>& out) {
  out = make_owned<object_tracker>();
  KOB_TRY_ALLOC(out, "_ot = (object_tracker*) calloc(1, sizeof(object_tracker))");
  return kob_success;
}

// A marked box may reach past the right or bottom edge, since start() moves it into the frame. A
// seed has to lie inside, and the box found around it replaces the marked one.
kob_err object_tracker::init(const frame& img, const otrecti& marked, mode how) {
  constexpr const char* log_function = "object_tracker_init";
  KOB_CHECK_ARG(marked.x >= 0 && marked.y >= 0);
  otrecti target = marked;
  if (how == mode::from_seed) {
    const kob_point seed = {marked.x + marked.width / 2, marked.y + marked.height / 2};
    KOB_CHECK_ARG(seed.x < img.width && seed.y < img.height);
    KOB_PASS(find_seed_box(img, seed, target));
  }
  // track() checks the next frame's format against this one and scales the stored geometry from
  // this size.
  format_ = img.format;
  width_ = img.width;
  height_ = img.height;
  return start(img, target);
}

kob_err object_tracker::start(const frame& img, const otrecti& target) {
  constexpr const char* log_function = "object_tracker_init";
  float rate = 1;
  KOB_TRY(resize_input(img, otrecti_to_otrectf(target), rate),
          "resize_input(ot, &img, &width, &height, &bb_temp, &rate)");
  otrecti box = otrectf_to_otrecti(otrecti_to_otrectf(target) * rate);
  // tracking_phase() holds a growing box to the same half of the frame.
  cap_to_half(box.x, box.width, working_.width());
  cap_to_half(box.y, box.height, working_.height());
  box = working_.make_valid(box);

  // Only after resize_input(), because the kernel is reserved for the working image's size.
  KOB_TRY(windows_.begin_frame(),
          "ot->make_histogram_i(img, width, height, &bb_init, &ot->kernel, &ot->model.data[0])");
  // The pool is still empty, so this becomes model 0, the one that represents the target until
  // another fits clearly better.
  model_.add(windows_.make_histogram(box));
  bounding_box_cur_ = otrecti_to_otrectf(box) / rate;
  // Three equal centres describe a target without speed or acceleration.
  center_cur_ = center_prev_ = center_pprev_ = centre_of(bounding_box_cur_);
  KOB_TRY(sod_.initialization(working_.whole(), box),
          "sod_initialization(&ot->sod, (char*) img, width, height, format, &bb_init)");
  return kob_success;
}

// Makes `img` the working frame, at the `rate` that suits the target.
kob_err object_tracker::resize_input(const frame& img, const otrectf& target, float& rate) {
  const float shorter = std::min(target.width, target.height);
  // An empty target also ends up here, which keeps the division below away from zero.
  if (saturate_to_int32(shorter) <= max_unscaled_side) {
    rate = 1;
    // The pixels are not copied. A resized frame depends on the caller's pixels as well, since it
    // is sampled on demand, so they have to stay valid until the call is over.
    working_.borrow(img);
  } else {
    // A target of 100 × 200 gives a rate of 0.4. A frame of 640 × 480 then shrinks to 256 × 192,
    // and its width goes on to the next multiple of 4, 260.
    rate = working_side / shorter;
    const auto even_side = [&](int side) {
      return round_up(std::max(static_cast<int>(static_cast<float>(side) * rate), 1), 2);
    };
    KOB_TRY_ALLOC(working_.resize(img, even_side(img.width) / 4 * 4 + 4, even_side(img.height)),
                  "resized_data = (uint8_t*) malloc(sizeof(uint8_t) * resized_width * "
                  "(resized_height + resized_height))");
  }
  return kob_success;
}

kob_err object_tracker::track(const frame& img) {
  constexpr const char* log_function = "object_tracker_track";
  KOB_CHECK_ARG(img.format == format_);
  // Before resize_input(), which derives the rate from the box and therefore needs it in this
  // frame's pixels.
  resize_context(img);
  float rate = 1;
  KOB_TRY(resize_input(img, bounding_box_cur_, rate),
          "resize_input(ot, &img, &width, &height, &ot->bounding_box_cur, &rate)");
  KOB_TRY(windows_.begin_frame(),
          "tracking_phase(ot, img, width, height, &bb_pre, &bb, &bhat_cur)");

  bounding_box_cur_ = bounding_box_cur_ * rate;
  const kob_err outcome = run_phases(rate);
  // Ahead of the check, so that the box is back in the caller's pixels even when a phase has
  // failed.
  bounding_box_cur_ = bounding_box_cur_ / rate;
  // Running out of memory is passed on as such; any other failure of a phase becomes the general
  // error.
  KOB_ASSERT_OR(outcome == kob_err_nomem ? outcome : kob_err_general, outcome >= 0,
                "trackerupdate >= 0");
  return kob_success;
}

// The sixth poor match in a row makes the target lost, and a single better one resets the count.
bool object_tracker::is_success() const { return lost_count_ <= max_poor_frames; }

// Carries the geometry over to a frame of another size.
void object_tracker::resize_context(const frame& img) {
  // A frame that grows from 640 to 1280 columns gives 2, which moves a centre from x = 100 to 200.
  // An unchanged size gives 1 and leaves everything as it was.
  const float across = static_cast<float>(img.width) / static_cast<float>(width_);
  const float down = static_cast<float>(img.height) / static_cast<float>(height_);
  for (otrectf* r : {&bounding_box_cur_, &bounding_box_prev_, &bounding_box_pprev_}) {
    *r = {r->x * across, r->y * down, r->width * across, r->height * down};
  }
  for (vector2f* centre : {&center_cur_, &center_prev_, &center_pprev_}) {
    *centre = {centre->x * across, centre->y * down};
  }
  width_ = img.width;
  height_ = img.height;
}

kob_err object_tracker::run_phases(float rate) {
  // From here on bounding_box_prev_ is the box this frame starts from, and bounding_box_pprev_ the
  // one that the last frame started from.
  bounding_box_pprev_ = std::exchange(bounding_box_prev_, bounding_box_cur_);
  const float bhat_cur = tracking_phase(prediction_phase(rate));
  // The centres move on only now, as prediction_phase() needs those of the earlier frames.
  center_pprev_ = center_prev_;
  center_prev_ = center_cur_;
  center_cur_ = centre_of(bounding_box_cur_ / rate);

  model_update_phase(bhat_cur);
  // After the update, so that a model added in this frame can already represent the target in
  // detection_phase().
  model_.get_representative_model(windows_.make_histogram(bounding_box_cur_));
  ++num_frame_;

  const otrecti bb = otrectf_to_otrecti(bounding_box_cur_);
  // At a working size of 320 × 240 the box has to be wider than 32 and higher than 24 pixels.
  const bool is_large = working_.width() / max_boxes_per_side < bb.width &&
                        working_.height() / max_boxes_per_side < bb.height;
  return is_large ? detection_phase(bhat_cur) : kob_success;
}

// Where the target's speed and acceleration lead, at the working scale.
otrectf object_tracker::get_predicted_rect(float rate) const {
  const auto extrapolate = [&](float vector2f::*axis, float length) {
    // Centres at 100, 110 and 124 give a speed of 14 after one of 10, hence an acceleration of 4.
    const float v = center_cur_.*axis - center_prev_.*axis;
    const float v_prev = center_prev_.*axis - center_pprev_.*axis;
    return (center_cur_.*axis + v + 0.5f * (v - v_prev - length)) * rate;
  };
  const otrectf& last = bounding_box_cur_;
  return {extrapolate(&vector2f::x, last.width), extrapolate(&vector2f::y, last.height), last.width,
          last.height};
}

// Where mean shift starts: at the last box, unless the target's momentum leads to a better match.
otrectf object_tracker::prediction_phase(float rate) {
  const otrectf last = bounding_box_cur_;
  // After three frames all three centres come from tracking and none from init().
  if (num_frame_ < frames_before_prediction) return last;

  const otrectf predicted = working_.make_valid(get_predicted_rect(rate));
  const float bhat_predicted = similarity(predicted);
  // A tie keeps the last box. A prediction that beats it must also beat the box that the last
  // frame started from; otherwise that older box is the start, being at least as similar.
  if (bhat_predicted <= similarity(last)) return last;
  return bhat_predicted > similarity(bounding_box_pprev_) ? predicted : bounding_box_pprev_;
}

// Mean shift at three sizes. Returns the similarity of the best, which becomes the box.
float object_tracker::tracking_phase(const otrectf& bb_pre) {
  const colour_histogram& model = model_.representative();
  const otrectf bb_small = scale_rect_about_centre(bb_pre, shrink_factor);
  const otrectf bb_large = scale_rect_about_centre(bb_pre, grow_factor);
  const int max_width = working_.width() / 2;
  const int max_height = working_.height() / 2;
  // Five shrinks in a row bring the scale from 1 to about 0.77. A sixth would give 0.74 and is
  // refused.
  const bool may_shrink = scale_ * shrink_factor >= min_scale;
  const bool may_grow = scale_ * grow_factor <= max_scale &&
                        bb_large.width <= static_cast<float>(max_width) &&
                        bb_large.height <= static_cast<float>(max_height);

  const match regular = windows_.localize_target(model, bb_pre);
  // A size that is not allowed enters as an empty match of similarity 0, which cannot win below.
  const match smaller = may_shrink ? windows_.localize_target(model, bb_small) : match{};
  const match larger =
      may_grow ? windows_.localize_target(model, working_.make_valid(bb_large)) : match{};

  match best = regular;
  // Another size has to beat both others outright. On a tie for the best the regular size stays,
  // even if smaller and larger are equal and both above it.
  if (smaller.similarity > std::max(regular.similarity, larger.similarity)) {
    best = smaller;
    scale_ *= shrink_factor;
  } else if (larger.similarity > std::max(regular.similarity, smaller.similarity)) {
    best = larger;
    scale_ *= grow_factor;
  }
  bounding_box_cur_ = best.box;
  lost_count_ = best.similarity < poor_match ? lost_count_ + 1 : 0;
  return best.similarity;
}

void object_tracker::model_update_phase(float bhat_cur) {
  const bool is_steady = std::abs(center_cur_.x - center_prev_.x) < max_steady_motion &&
                         std::abs(center_cur_.y - center_prev_.y) < max_steady_motion;
  // stands_out() is the last condition, so it is only called for a steady target that matches
  // well.
  if (bhat_cur > fair_match && is_steady &&
      stands_out(windows_, model_.representative(), bounding_box_cur_)) {
    // Asked for again because stands_out() was handed windows_, and a histogram is valid only
    // until the next measurement.
    model_.add(windows_.make_histogram(bounding_box_cur_));
  }
}

kob_err object_tracker::detection_phase(float bhat_cur) {
  // The similarity picks one of three courses: below 0.75 the detector searches, up to 0.95 it
  // only learns, and above that it may first take samples of the box.
  if (bhat_cur < good_match) return redetect();

  const bool is_confident = bhat_cur > confident_match;
  if (is_confident && sod_.has_room_for_samples()) {
    const otrecti box = otrectf_to_otrecti(bounding_box_cur_);
    KOB_TRY(sod_.set_image(working_.whole()),
            "sod_set_image(&ot->sod, (char*) img, width, height)");
    if (sod_.is_mature()) {
      KOB_TRY(sod_.queue_samples(box, 10),
              "sod_queue_samples(&ot->sod, (char*) img, width, height, &tmp_recti, 10)");
    } else {
      KOB_TRY(sod_.queue_samples(box, 100),
              "sod_queue_samples(&ot->sod, (char*) img, width, height, &tmp_recti, 100)");
    }
  }
  KOB_TRY(sod_.online_update(is_confident ? confident_budget : ordinary_budget),
          "sod_online_update(&ot->sod, number_of_samples_to_learn_each, 0)");
  return kob_success;
}

// Searches one region at one size, so that the whole frame is covered in fifteen frames.
kob_err object_tracker::redetect() {
  constexpr const char* log_function = "detection_phase";
  // Size and region both follow from the frame number. As 3 sizes and 5 regions share no divisor,
  // fifteen frames in a row meet each pairing once: frame 7 searches region 2 at 0.8.
  const search_size& size = search_sizes[num_frame_ % std::ssize(search_sizes)];
  const double scale = scale_ * size.factor;
  // At a scale of 0.9 the factor 0.8 would lead to 0.72, under the minimum, so this frame goes
  // without a search. The factor 1 is exempt, as it does not change the scale.
  if ((size.factor < 1 && scale < min_scale) || (size.factor > 1 && scale > max_scale)) {
    return kob_success;
  }

  KOB_TRY(sod_.set_image(working_.whole()), "sod_set_image(&ot->sod, (char*) img, width, height)");
  const otrecti window = otrectf_to_otrecti(bounding_box_cur_ * static_cast<float>(size.factor));
  const auto region = static_cast<int>(num_frame_ % sod::num_regions);
  sod::finding found;
  const kob_err searched = sod_.detection(window.width, window.height, region, found);
  KOB_CHECK(searched >= 0, searched, size.context);
  // A detection has to satisfy the detector's confidence and the colours of the representative
  // model. Otherwise the box from mean shift stays, which is no failure.
  if (found.confidence <= min_confidence || similarity(found.box) <= fair_match) return kob_success;

  // lost_count_ is left alone here; the next frame's mean shift decides whether the target counts
  // as found.
  bounding_box_cur_ = otrecti_to_otrectf(found.box);
  scale_ = static_cast<float>(scale);
  if (sod_.is_mature()) {
    KOB_TRY(sod_.queue_samples(found.box, 20),
            "sod_queue_samples(&ot->sod, (char*) img, width, height, &temp1, 20)");
  } else {
    KOB_TRY(sod_.queue_samples(found.box, 50),
            "sod_queue_samples(&ot->sod, (char*) img, width, height, &temp1, 50)");
  }
  ++num_redetections_;
  return kob_success;
}

}  // namespace kob::object_tracking
