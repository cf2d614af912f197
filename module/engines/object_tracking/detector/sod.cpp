/*
 * Finds a learnt target in a frame by sliding a window over one region at a time, and feeds the
 * trainer with new samples of it. set_image() has to precede both searching and sampling, since
 * they read the stored copy. In a search, a cheap variance test throws out flat windows before the
 * costly features are computed and scored. Sampling a target also adjusts the threshold of that
 * test. The integral tables are shared by both uses, and each rebuilds them for its own area.
 */
#include "module/engines/object_tracking/detector/sod.h"

#include "core/failure.h"

namespace kob::object_tracking {
namespace {

// Starting the job and the forced finish take a unit each, which leaves 38 samples to learn at
// once. The rest of the first job's 200 stay queued for online_update().
constexpr int SOD_BUDGET_TO_LEARN_INIT = 40;
constexpr int mature_support_vectors = 200;
constexpr int search_step = 2;              // pixels
constexpr float min_variance_share = 0.5f;  // of the flattest view of the target so far

// The corners searched, in quarters of the room that the window has in the frame.
constexpr kob_rect regions[sod::num_regions] = {
    {2, 0, 4, 2}, {0, 2, 2, 4}, {2, 2, 4, 4}, {1, 1, 3, 3}, {0, 0, 2, 2}};

// `regions` in pixels: with a frame 640 wide and a window 40 wide the room is 600, and region 0
// has its left edges from 300 up to 600. The room is 64 bits wide so that the products cannot
// overflow.
kob_rect corners_of(int region, int64_t room_x, int64_t room_y) {
  const kob_rect& r = regions[region];
  return saturated_rect(r.left * room_x / 4, r.top * room_y / 4, r.right * room_x / 4,
                        r.bottom * room_y / 4);
}

}  // namespace

kob_err sod::initialization(const frame& img, const otrecti& roi) {
  constexpr const char* log_function = "sod_initialization";
  KOB_TRY(set_image(img), "sod_set_image(sod, img, width, height)");
  KOB_TRY(queue_samples(roi, trainer::NSAMPELS),
          "sod_queue_samples(sod, img, width, height, roi, NSAMPELS)");
  KOB_TRY(trainer_.online_update(SOD_BUDGET_TO_LEARN_INIT, true),
          "sod_online_update(sod, SOD_BUDGET_TO_LEARN_INIT, 1)");
  return kob_success;
}

kob_err sod::set_image(const frame& img) {
  constexpr const char* log_function = "sod_set_image";
  KOB_PASS(integral_.init_integral(img.width, img.height));
  KOB_TRY_ALLOC(image_.assign(img),
                "sod->ecslbp = (unsigned char*)calloc(1, sizeof(unsigned char)*width*height)");
  return kob_success;
}

kob_err sod::detection(int width, int height, int region, finding& best) {
  constexpr const char* log_function = "sod_detection";
  // A window larger than the frame would make the room negative.
  KOB_CHECK_ARG(width <= image_.width() && height <= image_.height());
  const kob_rect corners = corners_of(region, image_.width() - width, image_.height() - height);
  // The last corner's window sticks out by its own size, so the sums have to reach that much
  // further than the corners.
  integral_.calc_integral(image_.luma(), {corners.left, corners.top, rect_width(corners) + width,
                                          rect_height(corners) + height});
  for (int y = corners.top; y < corners.bottom; y += search_step) {
    for (int x = corners.left; x < corners.right; x += search_step) {
      const otrecti window = {x, y, width, height};
      if (integral_.calc_variance(window) < bvar_) {
        // These skips add to the loop's own step. For a width of 40, the search moves on by 22
        // pixels after a flat window, by 42 after one that does not beat the best, and by 2 after
        // one that does, to look closely around a good match.
        x += width / 2;
      } else if (const double score = classification(window); score > best.confidence) {
        best = {window, score};
      } else {
        x += width;
      }
    }
  }
  return kob_success;
}

// The window's score; 0 when running out of memory has left the detector untrained.
double sod::classification(const otrecti& window) {
  constexpr const char* log_function = "sod_classification";
  const linear_classifier* classifier = trainer_.classifier();
  if (!classifier) {
    KOB_LOG_FAILURE(kob_err_invalid_status, "");
    return 0;
  }
  image_.calc_sod_feature(window, candidate_);
  return classifier->score(candidate_);
}

kob_err sod::queue_samples(const otrecti& roi, int n) {
  // A full queue is not an error: the samples are passed over, and the variance threshold stays as
  // it is.
  if (!trainer_.has_room()) return kob_success;
  KOB_PASS(trainer_.queue_samples(image_, roi, n));
  update_variance_filter(roi);
  return kob_success;
}

void sod::update_variance_filter(const otrecti& roi) {
  integral_.calc_integral(image_.luma(), roi);
  // The threshold can only fall. A target of variance 400 sets it to 200, a later one of 300
  // lowers it to 150, and one of 500 changes nothing. Until a target has been seen it is the
  // largest float, so that windows count as flat.
  bvar_ = std::min(bvar_, integral_.calc_variance(roi) * min_variance_share);
}

bool sod::is_mature() const { return num_support_vectors() >= mature_support_vectors; }

}  // namespace kob::object_tracking
