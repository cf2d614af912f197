/*
 * Works out a face's box and roll from its eyes, and fits a caller's box to an image. From the
 * eyes it steps up and outwards to two corners, then down the face to two more, and takes the
 * upright box around all four. Roll counts clockwise but directions count counter-clockwise, so
 * each direction has the roll subtracted.
 */
#include "module/engines/face_recognition/face_region.h"

#include <cmath>

#include "core/geometry.h"

namespace kob::face_recognition {
namespace {

// Slightly short on purpose: products and quotients are truncated, and with the full value a right
// angle could come out as 89 degrees.
constexpr double pi = 3.141592653589;

constexpr double face_height = 2.5;  // in eye distances

// `direction` is in degrees, counter-clockwise on the screen.
kob_point moved(kob_point p, int direction, double distance) {
  const double radians = direction * pi / 180;
  // Rows grow downwards, hence the minus for y. Steps are cut to whole pixels: 10 at 135 degrees
  // moves by (-7, -7).
  return saturated_point(p.x + static_cast<int64_t>(std::cos(radians) * distance),
                         p.y - static_cast<int64_t>(std::sin(radians) * distance));
}

}  // namespace

face_region region_from_eyes(kob_point left_eye, kob_point right_eye, int width, int height) {
  if (left_eye == right_eye) return {};
  const double dx = static_cast<double>(right_eye.x) - left_eye.x;
  const double dy = static_cast<double>(right_eye.y) - left_eye.y;
  const auto distance = static_cast<float>(std::sqrt(dx * dx + dy * dy));
  const double cosine = static_cast<float>(dx) / distance;
  const auto unsigned_roll = static_cast<int>(std::acos(cosine) * 180 / pi);
  // acos gives 0 to 180 and cannot tell up from down, so dy supplies the sign: a right eye
  // straight above the left gives -90.
  const int roll = dy < 0 && unsigned_roll < 180 ? -unsigned_roll : unsigned_roll;

  // Level eyes at (100, 100) and (160, 100) put a at (58, 58), b at (202, 58), and c and d 150
  // lower at row 208.
  const kob_point a = moved(left_eye, 135 - roll, distance);
  const kob_point b = moved(right_eye, 45 - roll, distance);
  const kob_point c = moved(a, -90 - roll, face_height * distance);
  const kob_point d = moved(b, -90 - roll, face_height * distance);
  const auto [left, right] = std::minmax({a.x, b.x, c.x, d.x});
  const auto [top, bottom] = std::minmax({a.y, b.y, c.y, d.y});
  const kob_rect last_pixels = saturated_rect(0, 0, int64_t{width} - 1, int64_t{height} - 1);
  return {rect_intersection({left, top, right, bottom}, last_pixels), roll};
}

face_region region_in_image(const face_region& given, int width, int height, int32_t rotation) {
  const kob_rect& r = given.rect;
  // Width and height must be at least 1, as std::clamp needs ordered bounds. An angle of -120 with
  // a rotation of 90 becomes 330.
  return {{std::clamp(r.left, 0, width - 1), std::clamp(r.top, 0, height - 1),
           std::clamp(r.right, 0, width - 1), std::clamp(r.bottom, 0, height - 1)},
          static_cast<int32_t>((int64_t{rotation} + given.angle + 360) % 360)};
}

}  // namespace kob::face_recognition
