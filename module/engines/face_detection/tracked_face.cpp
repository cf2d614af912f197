/*
 * Follows one face through successive images: block matching moves its exact region, and Kalman
 * filters smooth that into the rectangle of the face record. A detection, whether handed in or
 * found by searching around the last rectangle, restarts both the block template and the filters.
 * When matching loses the face, the record keeps its last rectangle, which is where a redetection
 * then looks.
 */
#include "core/failure.h"
#include "image/layout.h"
#include "module/engines/face_detection/face_tracker.h"

namespace kob::face_detection {
namespace {

constexpr int fraction_bits = 4;  // of the filters' positions

struct measurement {
  int32_t x;
  int32_t y;
  int32_t half_width;
};

// Centre and half width in sixteenths of a pixel. The sum of two edges is already twice the
// centre, so a shift by 3 instead of 4 does the halving without losing a bit: edges at 10 and 20
// give 240, or 15 pixels, and a half width of 80.
measurement measure(const kob_rect& r) {
  const auto half = [](int64_t pixels) { return saturate_to_int32(pixels << (fraction_bits - 1)); };
  return {half(int64_t{r.left} + r.right), half(int64_t{r.top} + r.bottom), half(rect_width(r))};
}

int64_t filtered(kob_kalmanfilter1d32i& filter, int32_t measured, int32_t time_step) {
  kob_kalmanfilter1d32i_filter(&filter, &measured, time_step, nullptr);
  return filter.x;
}

// The steps on either side of an angle, and the angle itself if it is one.
struct angle_range {
  int32_t low;
  int32_t high;
};

// With a step of 30, an angle of 40 gives 30 and 60, while 30, being a step itself, gives 0 and
// 60.
angle_range steps_around(int32_t angle, int32_t step) {
  const int32_t past_step = normalize_angle_360(angle) % step;
  return {angle - (past_step == 0 ? step : past_step), angle - past_step + step};
}

// A view of `area`, which lies within the image and is not empty.
kob_image create_cropped_image(const kob_image& img, const kob_rect& area) {
  kob_image cropped = img;
  cropped.data = luma_plane(img).cropped(area).data;
  cropped.size = 0;
  cropped.width = rect_width(area);
  cropped.height = rect_height(area);
  cropped.stride = row_stride(img);
  return cropped;
}

// Gives a detector its limits back at the end of a scope.
class limits_guard {
 public:
  explicit limits_guard(face_detector& detector)
      : detector_(detector),
        num_faces_(detector.get_max_num_faces()),
        ratio_(detector.get_min_face_ratio()) {}
  limits_guard(const limits_guard&) = delete;
  limits_guard& operator=(const limits_guard&) = delete;
  ~limits_guard() {
    detector_.set_max_num_faces(num_faces_);
    detector_.set_min_face_ratio(ratio_);
  }

 private:
  face_detector& detector_;
  int32_t num_faces_;
  float ratio_;
};

}  // namespace

face_tracker::tracked_face::tracked_face(const kob_image& img, const fd_face& face,
                                         int32_t tracking_id)
    : face_{.tracking_id = tracking_id} {
  update(img, face);
}

// A detection starts the filters anew.
void face_tracker::tracked_face::update(const kob_image& img, const fd_face& face) {
  exact_region_ = face.rect;
  block_matcher_.update_block_template(luma_plane(img), exact_region_);
  init_filters(exact_region_);
  // The filters must be started before filter_rect advances them. The tracking id is read from the
  // old record before the assignment replaces it, so it outlives each detection.
  face_ = {filter_rect(exact_region_), face.rop_angle, face.rip_angle, face.score,
           face_.tracking_id};
  lost_ = false;
}

void face_tracker::tracked_face::track(const kob_image& img) {
  kob_rect roi = exact_region_;
  rect_grow_by_ratio(roi, 0.5f);
  block_matcher_.match(luma_plane(img), roi, exact_region_);
  lost_ = block_matcher_.is_lost();
  if (!lost_) face_.rect = filter_rect(exact_region_);
}

kob_err face_tracker::tracked_face::redetect(const kob_image& img, face_detector& detector,
                                             uint64_t rop_rip_flags) {
  // Holds on every way out that finds no face, an empty crop included; only update clears it.
  lost_ = true;
  const kob_rect crop = rect_intersection(scale_rect(face_.rect, 2), luma_plane(img).bounds());
  if (rect_is_empty(crop)) return kob_success;
  const kob_image cropped = create_cropped_image(img, crop);

  // Must come before the first change, since it saves the limits it finds and puts them back on
  // early returns too.
  const limits_guard guard(detector);
  KOB_TRY(detector.set_max_num_faces(1), "detector->set_max_num_faces(1)");
  // Admits a face half as wide as the last one: 100 pixels in a crop of 200 by 200 give 0.25. The
  // detector's limit is lowered to this but never raised.
  const float min_face_ratio = static_cast<float>(rect_width(face_.rect)) /
                               static_cast<float>(std::min(cropped.width, cropped.height)) * 0.5f;
  if (min_face_ratio < detector.get_min_face_ratio()) {
    KOB_TRY(detector.set_min_face_ratio(min_face_ratio),
            "detector->set_min_face_ratio(min_face_ratio)");
  }
  face_list detected_faces;
  KOB_TRY(detector.detect(build_redetect_jobs(rop_rip_flags), cropped, detected_faces),
          "detector->detect(jobs, cropped, detected_faces)");

  if (!detected_faces.empty()) {
    fd_face found = detected_faces[0];
    rect_translate(found.rect, crop.left, crop.top);
    update(img, found);
  }
  return kob_success;
}

// Steps beyond a profile are no poses, and so never enabled.
job_list face_tracker::tracked_face::build_redetect_jobs(uint64_t rop_rip_flags) const {
  // Each angle has two candidates, or three if it lies on a step, so four to nine poses meet the
  // flags.
  const angle_range rops = steps_around(face_.rop_angle, rop_step);
  const angle_range rips = steps_around(face_.rip_angle, rip_step);
  job_list jobs;
  for (int32_t rop = rops.low; rop <= rops.high; rop += rop_step) {
    for (int32_t rip = rips.low; rip <= rips.high; rip += rip_step) {
      if (is_enabled(rop_rip_flags, {rop, rip})) jobs.push_back({rop, rip});
    }
  }
  return jobs;
}

void face_tracker::tracked_face::init_filters(const kob_rect& rect) {
  const measurement m = measure(rect);
  kob_kalmanfilter1d32i_init(&kx_, &m.x, 0);
  kob_kalmanfilter1d32i_init(&ky_, &m.y, 0);
  kob_kalmanfilter1d32i_init(&kw_, &m.half_width, 0);
}

// The noises grow with the face, so that near and far faces are smoothed alike.
kob_rect face_tracker::tracked_face::filter_rect(const kob_rect& measured) {
  constexpr int32_t least_noise = 8;
  const measurement m = measure(measured);
  // A face 64 pixels wide has a half width of 512 and so a noise of 2048. The floor of 8 keeps the
  // shifted values below from reaching 0.
  const int32_t noise =
      std::max(least_noise, saturate_to_int32(int64_t{m.half_width} * m.half_width >> 7));
  kx_.R = ky_.R = kw_.R = noise;
  kx_.Q[0] = kx_.Q[3] = ky_.Q[0] = ky_.Q[3] = noise >> 3;
  kw_.Q[0] = noise >> 2;

  const int64_t half_width = filtered(kw_, m.half_width, 0);
  // The result is a square about the filtered centre, whatever the measured height: a centre of
  // 240 and a half width of 80 give an edge at 160 >> 4 = 10 and a side of 80 >> 3 = 10.
  const int64_t left = (filtered(kx_, m.x, 1) - half_width) >> fraction_bits;
  const int64_t top = (filtered(ky_, m.y, 1) - half_width) >> fraction_bits;
  const int64_t side = half_width >> (fraction_bits - 1);
  return saturated_rect(left, top, left + side, top + side);
}

}  // namespace kob::face_detection
