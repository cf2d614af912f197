#include "module/engines/object_tracking/detector/integral_image.h"

#include "core/failure.h"

namespace kob::object_tracking {
namespace {

template <typename T>
void integrate(plane<const uint8_t> luma, plane<T> sums, auto value_of) {
  std::fill_n(sums.row(0), sums.width, 0);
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
  const T sum = sums.at(r.right, r.bottom) - sums.at(r.left, r.bottom) - sums.at(r.right, r.top) +
                sums.at(r.left, r.top);
  return static_cast<float>(sum) / static_cast<float>(rect_area(r));
}

}  // namespace

kob_err integral_image::calc_integral(plane<const uint8_t> luma) {
  constexpr const char* log_function = "init_integral";
  KOB_TRY_ALLOC(integral_.allocate(luma.width + 1, luma.height + 1),
                "sod->integral = (int*)calloc(1, sizeof(int)*(width+1)*(height+1))");
  KOB_TRY_ALLOC(
      integral_sqrd_.allocate(luma.width + 1, luma.height + 1),
      "sod->integral_sqrd = (long long*)calloc(1, sizeof(long long)*(width+1)*(height+1))");
  integrate(luma, integral_.view(), [](uint32_t value) { return value; });
  integrate(luma, integral_sqrd_.view(), [](uint32_t value) { return value * value; });
  return kob_success;
}

float integral_image::calc_variance(const otrecti& window) const {
  const kob_rect area =
      rect_intersection({window.x + 1, window.y + 1, window.right() + 1, window.bottom() + 1},
                        {0, 0, integral_.width() - 1, integral_.height() - 1});
  if (rect_is_empty(area)) return 0;
  const float mean = mean_over(integral_.view(), area);
  return mean_over(integral_sqrd_.view(), area) - mean * mean;
}

}  // namespace kob::object_tracking
