/*
 * Answers how much the luma varies within a window, in constant time whatever the window's size.
 * calc_integral() builds two tables, of values and of squares, over one part of the frame and
 * remembers that part. calc_variance() then combines four corners of each table. init_integral()
 * has to come first and make room for the largest frame, and a window is measured just as far as
 * it lies in the part summed up last.
 */
#include "module/engines/object_tracking/detector/integral_image.h"

#include "core/failure.h"

namespace kob::object_tracking {
namespace {

// The pixels whose variance stands for a window's.
kob_rect measured_part(const otrecti& window, const kob_rect& bounds) {
  return rect_intersection({window.x + 1, window.y + 1, window.right() + 1, window.bottom() + 1},
                           bounds);
}

template <typename T>
void integrate(plane<const uint8_t> luma, plane<T> sums, auto value_of) {
  // Row 0 and column 0 of the table stay zero, so that mean_over() needs no special case at the
  // edges. This is why the tables are one larger than the frame both ways.
  std::fill_n(sums.row(0), luma.width + 1, 0);
  for (int y = 0; y < luma.height; ++y) {
    const uint8_t* from = luma.row(y);
    const T* above = sums.row(y);
    T* row = sums.row(y + 1);
    T left = row[0] = 0;
    for (int x = 0; x < luma.width; ++x) {
      left += value_of(from[x]);
      row[x + 1] = above[x + 1] + left;
    }
  }
}

template <typename T>
float mean_over(plane<const T> sums, const kob_rect& r) {
  // The part above and left of the window is subtracted twice, so it is added back once.
  const T sum = sums.at(r.right, r.bottom) - sums.at(r.left, r.bottom) - sums.at(r.right, r.top) +
                sums.at(r.left, r.top);
  return static_cast<float>(sum) / static_cast<float>(rect_area(r));
}

}  // namespace

kob_err integral_image::init_integral(int width, int height) {
  KOB_TRY_ALLOC(integral_.allocate(width + 1, height + 1),
                "sod->integral = (int*)calloc(1, sizeof(int)*(width+1)*(height+1))");
  KOB_TRY_ALLOC(
      integral_sqrd_.allocate(width + 1, height + 1),
      "sod->integral_sqrd = (long long*)calloc(1, sizeof(long long)*(width+1)*(height+1))");
  return kob_success;
}

void integral_image::calc_integral(plane<const uint8_t> luma, const otrecti& reach) {
  covered_ = measured_part(reach, luma.bounds());
  // The tables keep old sums here, but calc_variance() does not read them: its area is empty too
  // and it returns 0.
  if (rect_is_empty(covered_)) return;
  const plane<const uint8_t> part = luma.cropped(covered_);
  integrate(part, integral_.view(), [](uint32_t value) { return value; });
  integrate(part, integral_sqrd_.view(), [](uint32_t value) { return value * value; });
}

float integral_image::calc_variance(const otrecti& window) const {
  kob_rect area = measured_part(window, covered_);
  if (rect_is_empty(area)) return 0;
  // The tables begin at the corner of the covered part, not of the frame.
  rect_translate(area, -covered_.left, -covered_.top);
  const float mean = mean_over(integral_.view(), area);
  // The mean of the squares less the square of the mean. Half the pixels at 10 and half at 20 give
  // 250 - 15 * 15 = 25.
  return mean_over(integral_sqrd_.view(), area) - mean * mean;
}

}  // namespace kob::object_tracking
