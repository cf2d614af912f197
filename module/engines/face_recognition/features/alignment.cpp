/*
 * Turns and scales a face so that its eyes land on fixed points, then evens out its contrast. The
 * landmarks are moved along with the pixels, so that the two still fit each other. Contrast is
 * measured inside an oval mask only, but the resulting lookup table is applied to the whole
 * square.
 */
#include "module/engines/face_recognition/features/alignment.h"

#include "module/engines/face_recognition/sampling.h"
#include "module/engines/face_recognition/series.h"

namespace kob::face_recognition {
namespace {

constexpr point aligned_left_eye = {98, 92};
constexpr float aligned_eye_distance = 60;

using gray_table = std::array<uint8_t, 256>;

constexpr auto log_table = []() consteval {
  std::array<float, 256> table{};
  // The added 1 gives black a logarithm of 0 instead of minus infinity.
  for (size_t g = 0; g < table.size(); ++g) table[g] = static_cast<float>(series_log(1.0 + g));
  return table;
}
();

// The face mask, as the pixels on either side of its axis in each of its rows.
constexpr int mask_top = 71;
constexpr int mask_bottom = 200;
constexpr int mask_axis = 129;  // the first column of the right half

// Rows 121 to 131 have the full reach of 59. Above them it shrinks to 39 at row 71, below them to
// 7 at row 200.
constexpr int mask_reach(int y) {
  constexpr int widest = 59;
  const double up = std::max(121 - y, 0) / 50.0;
  const double down = std::max(y - 131, 0) / 69.0;
  const double chin = down * down * (1 + 0.694 * (down * down - 1));
  return static_cast<int>(widest - 20 * up * up - 52 * chin);
}

// Pins the area of the mask: a change to the curve that alters the pixel count does not compile.
static_assert([] {
  int pixels = 0;
  for (int y = mask_top; y <= mask_bottom; ++y) pixels += 2 * mask_reach(y);
  return pixels;
}() == 12746);

std::pair<uint8_t, uint8_t> range_in_mask(plane<const uint8_t> face) {
  uint8_t darkest = UINT8_MAX;
  uint8_t brightest = 0;
  for (int y = mask_top; y <= mask_bottom; ++y) {
    const int reach = mask_reach(y);
    for (const uint8_t g : std::span(&face.at(mask_axis - reach, y), 2 * reach)) {
      darkest = std::min(darkest, g);
      brightest = std::max(brightest, g);
    }
  }
  return {darkest, brightest};
}

gray_table stretching(uint8_t darkest, uint8_t brightest) {
  gray_table table{};
  // An even face has no span to divide by and turns black.
  if (darkest == brightest) return table;
  const float low = log_table[darkest];
  const float span = log_table[brightest] - low;
  for (size_t g = 0; g < table.size(); ++g) {
    // With extremes 0 and 15, gray 3 becomes 127, while gray 63 outside the mask reaches 382 and
    // wraps to 126. The step through int32_t matters, because converting an out-of-range float
    // straight to uint8_t is undefined.
    table[g] = static_cast<uint8_t>(static_cast<int32_t>((log_table[g] - low) * 255 / span));
  }
  return table;
}

}  // namespace

void warp_face_to_template(plane<const uint8_t> gray, const face_shape& landmarks,
                           aligned_face& face) {
  const point left_eye = eye_centre(landmarks, eye::left);
  const point eye_line = eye_centre(landmarks, eye::right) - left_eye;
  const float distance = length(eye_line);
  // Without a distance there is neither direction nor scale. The black square stays black in
  // normalize_aligned_face.
  if (distance == 0) {
    face.pixels.fill(0);
    face.landmarks.fill(aligned_left_eye);
    return;
  }
  // The direction of the eye line is its own cosine and sine; no libm has a say in the face data.
  const float cosine = eye_line.x / distance;
  const float sine = eye_line.y / distance;
  const float scale = aligned_eye_distance / distance;
  sample_aligned(gray, {aligned_left_eye, left_eye, cosine, sine}, scale, face.view());
  // The landmarks go from the photo to the template, so the turn is undone with a negated sine.
  // Eyes 120 pixels apart give a scale of 0.5.
  face.landmarks =
      fld_apply_fit(landmarks, {left_eye, aligned_left_eye, cosine * scale, -sine * scale});
}

void normalize_aligned_face(aligned_face& face) {
  const auto [darkest, brightest] = range_in_mask(face.view());
  const gray_table table = stretching(darkest, brightest);
  for (uint8_t& g : face.pixels) g = table[g];
}

}  // namespace kob::face_recognition
