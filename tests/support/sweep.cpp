/*
 * Renders what a hand-held camera sees as it turns inside a map laid out by longitude and
 * latitude, feeds those frames to the panorama functions and compares the stitched picture with
 * the same map. The maps are painted from seeds or put together from photos. One sampler serves
 * both the frames and the reference cylinder, so they agree on where longitude zero and the
 * horizon lie. A sweep starts at tick 0 with no turn or tilt, and a later frame is stitched after
 * detection has called it due. The shots recorded on the way tell the checks what length and
 * horizon to expect.
 */
#include "tests/support/sweep.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <numbers>
#include <random>
#include <stdexcept>

#include "module/engines/panorama/pano_image.h"
#include "tests/support/checked.h"

namespace kob::test {
namespace {

constexpr double degree = std::numbers::pi / 180;
constexpr int tile_side = 64;

// A sensor's noise differs from frame to frame. Seeds that grow in step with the turn, as at an
// even pace, would start sequences that are multiples of each other, whose noise agrees in place.
void expose(const picture& frame, const camera& lens, const shot& at) {
  // The seed is the exact bit pattern of the turn, so the same shot gets the same noise whenever
  // it is rendered, while the slightest change of turn gives another sequence.
  const auto turn = std::bit_cast<uint64_t>(at.turn);
  std::seed_seq seeds = {static_cast<uint32_t>(turn), static_cast<uint32_t>(turn >> 32)};
  std::minstd_rand random(seeds);
  const plane<uint8_t> luma = luma_plane(*frame);
  for (int y = 0; y < luma.height; ++y) {
    for (uint8_t& value : std::span(luma.row(y), luma.width)) {
      // Uniform from −noise to +noise: for a noise of 2 the remainder is 0 to 4, and the result −2
      // to 2. A noise of 0 leaves a remainder of 0.
      const int noise = static_cast<int>(random() % (2 * lens.noise + 1)) - lens.noise;
      // The gain comes before the noise, so a brighter exposure does not amplify the noise. Sums
      // beyond a byte are held at its ends.
      value = saturate_to_byte(static_cast<int>(value * at.exposure) + noise);
    }
  }
}

// An uneven pace, with a slow sway and a tremor. The sway runs ahead and behind by up to `sway`
// previews' turn, so the pace is up to `sway` / 7 of itself faster or slower.
shot hand_held(int tick, double pace, double sway = 2) {
  // Tick 0 gives no turn, tilt or roll, which the checks rely on when they place longitude zero.
  // At tick 11 the sine is close to 1, so with a sway of 2 the turn is that of about 13 even
  // steps.
  return {.turn = (tick + sway * std::sin(tick / 7.0)) * pace * degree,
          .tilt = (0.6 * std::sin(tick / 17.0) + 0.1 * std::sin(tick * 1.3)) * degree,
          .roll = 0.15 * std::sin(tick / 5.0) * degree};
}

struct likeness {
  double deviation;  // of the first plane
  double correlation;
};

// Correlates over the size of `a`, so `b` must be at least as large. The sums are ints: a tile of
// 64 by 64 reaches at most 4096 * 255 * 255, about 266 million, but a square of more than 181
// pixels a side could overflow them.
likeness compare(plane<const uint8_t> a, plane<const uint8_t> b) {
  int sum_a = 0, sum_b = 0, aa = 0, bb = 0, ab = 0;
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) {
      const int p = a.at(x, y);
      const int q = b.at(x, y);
      sum_a += p, sum_b += q, aa += p * p, bb += q * q, ab += p * q;
    }
  }
  const double n = a.width * a.height;
  // The sum of squares about the mean, which is n times the variance.
  const double energy_a = aa - sum_a / n * sum_a;
  const double energy_b = bb - sum_b / n * sum_b;
  // The 1 under the root keeps the divisor above zero when a plane is flat, so that the
  // correlation comes out as 0 and not as NaN. Against the energy of a textured tile it is
  // negligible.
  return {std::sqrt(energy_a / n), (ab - sum_a / n * sum_b) / std::sqrt(energy_a * energy_b + 1)};
}

plane<const uint8_t> square(plane<const uint8_t> whole, kob_point corner, int side) {
  return whole.cropped({corner.x, corner.y, corner.x + side, corner.y + side});
}

// The corner is in the coordinates of the plane that was searched. The correlation starts at the
// lowest possible value so that a real match replaces it.
struct sighting {
  kob_point corner{};
  double correlation = -1;
};

// Tries every corner up to `reach` away from `around`, both ends included, and keeps the first of
// equals. The window and the tile's size beyond it must lie within `truth`, so callers draw the
// truth with a border.
sighting search(plane<const uint8_t> tile, plane<const uint8_t> truth, kob_point around,
                kob_point reach) {
  sighting best;
  for (int y = around.y - reach.y; y <= around.y + reach.y; ++y) {
    for (int x = around.x - reach.x; x <= around.x + reach.x; ++x) {
      const double correlation = compare(tile, square(truth, {x, y}, tile.width)).correlation;
      if (correlation > best.correlation) best = {{x, y}, correlation};
    }
  }
  return best;
}

// The engines' projection draws the scene more densely toward a frame's sides, up to 1.08 times at
// its edge. So does the whole of a panorama at high overlap, where the offsets that fit a frame's
// whole width best are a few per cent short of the step in its middle. Over fine texture a tile
// then matches only the cylinder drawn as densely.
sighting search_foreshortened(plane<const uint8_t> tile, const scene& world, double radius,
                              kob_point middle) {
  constexpr int reach = 3;
  const int side = tile.width;
  sighting best;
  for (const double stretch : {1.02, 1.04, 1.06, 1.08}) {
    // cylinder() draws longitude x * stretch / radius at column x, so the place that was at
    // middle.x is now at middle.x / stretch. For 1080 and a stretch of 1.08 that is 1000, and the
    // patch starts at 1000 − 32 − 3 = 965.
    const int left = static_cast<int>(std::lround(middle.x / stretch)) - side / 2 - reach;
    const int top = middle.y - side / 2 - reach;
    const picture truth = world.cylinder(
        radius, {left, top, left + side + 2 * reach, top + side + 2 * reach}, stretch);
    // The patch is larger than the tile by the reach on each side, so corners 0 to 6 are tried.
    // The corner found counts from the patch, whose place changes with the stretch; it can't be
    // compared with one from the whole truth.
    const sighting found = search(tile, luma_plane(*truth), {reach, reach}, {reach, reach});
    if (found.correlation > best.correlation) best = found;
  }
  return best;
}

// An odd row or column at the end is dropped, as the sizes are divided as integers.
picture halved(const kob_image& image) {
  picture half(image.width / 2, image.height / 2, kob_image_format_gray);
  panorama::pano_image_half_size(luma_plane(*half), luma_plane(image));
  return half;
}

// Random draws that come out the same on every target.
class draws {
 public:
  explicit draws(uint32_t seed) : random_(seed) {}

  // From 0 to count − 1; the count must be positive.
  int below(int count) { return static_cast<int>(random_() % count); }
  // From 40 to 219. With ribs' noise of 3 levels and normal() within ±6, a pixel stays between 22
  // and 237, so the noise is not clipped.
  uint8_t gray() { return static_cast<uint8_t>(40 + below(180)); }

  // A sum of twelve uniform draws is near enough to a normal one.
  double normal() {
    // Twelve draws from 0 to 1 have a mean of 6 and a variance of 12 / 12 = 1, so starting at −6
    // gives a mean of 0 and a deviation of 1.
    double sum = -6;
    for (int k = 0; k < 12; ++k) sum += static_cast<double>(random_()) / std::minstd_rand::modulus;
    return sum;
  }

 private:
  // The standard fixes this engine's sequence but leaves the results of its distributions to each
  // library, hence the arithmetic above in their place. Adding, dropping or reordering a draw
  // changes everything painted after it.
  std::minstd_rand random_;
};

// Columns of ribs from the left, each of a random gray and as wide as `next_width()` says.
std::vector<uint8_t> rib_columns(int width, draws& random, const auto& next_width) {
  std::vector<uint8_t> columns(width);
  for (int x = 0; x < width;) {
    // The width is drawn before the gray, and must be positive or the loop would not end. The last
    // rib is cut at the map's edge: 12 columns of ribs of 5 become 5, 5 and 2.
    const int rib = next_width();
    const uint8_t gray = random.gray();
    std::fill_n(columns.begin() + x, std::min(rib, width - x), gray);
    x += rib;
  }
  return columns;
}

// A gray map, as rgba32, of `level(x, y)` with noise of `noise(x)` levels, one standard deviation.
picture painted(int width, int height, draws& random, const auto& level, const auto& noise) {
  picture wall(width, height, kob_image_format_rgba32);
  for (int y = 0; y < height; ++y) {
    uint8_t* pixel = wall.pixel(0, y);
    for (int x = 0; x < width; ++x, pixel += 4) {
      const double deviation = noise(x);
      const double clean = level(x, y);
      // A deviation of 0 takes no draws at all; otherwise a pixel takes the twelve of one
      // normal().
      const double noisy = deviation == 0 ? clean : clean + deviation * random.normal();
      // Red, green and blue get the same value, noise included, so the map stays gray.
      std::fill_n(pixel, 3, saturate_to_byte(static_cast<int>(std::lround(noisy))));
      pixel[3] = 255;
    }
  }
  return wall;
}

constexpr double rib_noise = 3;  // levels, one standard deviation

// Blurs rows and then columns, rows wrapping around as longitude does, with weights in Q8 from
// a gaussian of `sigma` pixels over two of them either way.
void blur(std::vector<int>& levels, int width, int height, double sigma) {
  constexpr int reach = 2;
  std::array<int, 2 * reach + 1> weights{};
  int sum = 0;
  for (int k = 1; k <= reach; ++k) {
    weights[reach + k] = weights[reach - k] = static_cast<int>(std::lround(
        256 * std::exp(-k * k / (2 * sigma * sigma)) / (std::sqrt(2 * std::numbers::pi) * sigma)));
    sum += 2 * weights[reach + k];
  }
  // The middle takes what rounding left over, so the weights add up to exactly 256 and a flat area
  // keeps its level. A sigma of 0.7 gives 2, 53, 146, 53, 2.
  weights[reach] = 256 - sum;
  std::vector<int> across(levels.size());
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      int total = 0;
      for (int k = -reach; k <= reach; ++k) {
        // Adding the width first keeps the remainder from being negative at the left edge: for x =
        // 0 and k = −2 it is width − 2.
        total += weights[reach + k] * levels[y * width + (x + k + width) % width];
      }
      // Kept in Q8 without rounding, so that the result is rounded just once, after the second
      // pass.
      across[y * width + x] = total;
    }
  }
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      int total = 0;
      for (int k = -reach; k <= reach; ++k) {
        // Rows beyond the top or bottom repeat the edge row, since latitude does not wrap.
        total += weights[reach + k] * across[std::clamp(y + k, 0, height - 1) * width + x];
      }
      // Two passes in Q8 make Q16, and half of 1 << 16 is added to round to nearest.
      levels[y * width + x] = (total + (1 << 15)) >> 16;
    }
  }
}

}  // namespace

picture ribbed_wall(int width, int height, int rib, uint32_t seed) {
  constexpr int post_spacing = 512;  // columns
  constexpr uint8_t post = 30, band = 40;
  // The band scales with the map: rows 1100 to 1119 of 2048, or 550 to 559 of 1024.
  const int band_top = height * 1100 / 2048, band_bottom = height * 1120 / 2048;

  draws random(seed);
  std::vector<uint8_t> columns = rib_columns(width, random, [&] { return rib; });
  // Posts are one column wide and replace the rib's gray there without taking a draw. The band is
  // chosen ahead of the columns below, so it runs across the posts too.
  for (int x = 0; x < width; x += post_spacing) columns[x] = post;
  return painted(
      width, height, random,
      [&](int x, int y) { return band_top <= y && y < band_bottom ? band : columns[x]; },
      [](int) { return rib_noise; });
}

picture plain_beside_ribs(int width, int height, double boundary, uint32_t seed) {
  constexpr int rib = 5;
  constexpr double plain = 128, across = 16, down = 8;  // levels
  constexpr double plain_noise = 2;
  // Longitude zero is the map's middle column, and this takes the map to span 360 degrees: at a
  // width of 3600, a boundary of 10 degrees gives column 1900. As the map wraps, ribs and plain
  // meet again at its outer edges.
  const int first_rib = width / 2 + static_cast<int>(std::lround(boundary / 360 * width));

  draws random(seed);
  const std::vector<uint8_t> columns = rib_columns(width, random, [] { return rib; });
  return painted(
      width, height, random,
      [&](int x, int y) {
        // The cast gives both returns the same type, which the lambda's deduced return type
        // requires.
        if (x >= first_rib) return static_cast<double>(columns[x]);
        // A gentle slope about 128, from about 8 levels below to 8 above over the map's whole
        // width and 4 either way over its height.
        return plain + across * (x + 0.5 - width / 2.0) / width +
               down * (y + 0.5 - height / 2.0) / height;
      },
      [&](int x) { return x >= first_rib ? rib_noise : plain_noise; });
}

picture uneven_ribs(int width, int height, uint32_t seed) {
  constexpr int narrowest = 2, widest = 12;  // pixels
  draws random(seed);
  const std::vector<uint8_t> columns =
      rib_columns(width, random, [&] { return narrowest + random.below(widest - narrowest + 1); });
  return painted(
      width, height, random, [&](int x, int) { return columns[x]; }, [](int) { return rib_noise; });
}

picture grain(int width, int height, uint32_t seed) {
  constexpr int block = 2;  // pixels
  constexpr double blur_sigma = 0.7;
  constexpr int shape_count = 12;
  constexpr int smallest = 40, largest = 240;  // pixels across
  constexpr int darkened = 3;                  // tenths

  draws random(seed);
  std::vector<int> levels(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; y += block) {
    for (int x = 0; x < width; x += block) {
      const int gray = random.gray();
      // Blocks are cut at the right and bottom edges when the size is not a multiple of the block.
      for (int row = y; row < std::min(y + block, height); ++row) {
        std::fill_n(levels.begin() + row * width + x, std::min(block, width - x), gray);
      }
    }
  }
  // The blur comes before the shapes are applied, so the grain is soft while the shapes keep sharp
  // outlines.
  blur(levels, width, height, blur_sigma);

  // Their middles lie in the eighth of the map about the horizon.
  std::vector<bool> dark(levels.size());
  for (int shape = 0; shape < shape_count; ++shape) {
    // The draws are taken in separate statements because their order decides the map; as arguments
    // of one call their order would be open.
    const bool ellipse = random.below(2) == 0;
    const int64_t across = smallest + random.below(largest - smallest + 1);
    const int64_t tall = smallest + random.below(largest - smallest + 1);
    const int middle_x = random.below(width);
    // For a height of 2048 this is row 896 to 1151. The height must be at least 8, or below()
    // would divide by zero.
    const int middle_y = height / 2 - height / 16 + random.below(height / 8);
    for (int y = std::max(0, middle_y - static_cast<int>(tall) / 2);
         y < std::min(height, middle_y + static_cast<int>(tall) / 2); ++y) {
      for (int x = std::max(0, middle_x - static_cast<int>(across) / 2);
           x < std::min(width, middle_x + static_cast<int>(across) / 2); ++x) {
        // Twice the distance from the shape's middle to the pixel's center, which avoids halves:
        // for a shape 40 across, x runs from 20 left to 19 right of the middle and dx from −39 to
        // 39.
        const int64_t dx = 2 * (x - middle_x) + 1, dy = 2 * (y - middle_y) + 1;
        // The ellipse's equation multiplied out to stay in integers. As dx and dy are doubled,
        // they are set against full diameters. The products reach 240 to the fourth power, about
        // 3.3 billion, which needs 64 bits.
        if (ellipse &&
            dx * dx * tall * tall + dy * dy * across * across > across * across * tall * tall) {
          continue;
        }
        // Marking instead of darkening here means that a pixel under several shapes is darkened
        // once.
        dark[y * width + x] = true;
      }
    }
  }
  return painted(
      width, height, random,
      [&](int x, int y) {
        const int level = levels[y * width + x];
        // Three tenths, rounded: a level of 100 becomes 305 / 10 = 30.
        return dark[y * width + x] ? (level * darkened + 5) / 10 : level;
      },
      [](int) { return 0.0; });
}

picture leaning_ribs(int width, int height, uint32_t seed) {
  constexpr int rib = 5;  // pixels across
  // The cosine and sine of 30 degrees in Q16: a rib's pixels have the same x cos + y sin.
  constexpr int64_t cosine = 56756, sine = 32768, one = 1 << 16;
  // The distance along the ribs' normal, divided by a rib's width, all in integers so that it is
  // equal on every target. Pixel (100, 0) lies 86.6 pixels along it, in rib 17.
  const auto rib_of = [&](int x, int y) { return (x * cosine + y * sine) / (rib * one); };

  draws random(seed);
  // Both factors are positive, so the bottom right pixel has the highest rib number.
  std::vector<uint8_t> grays(rib_of(width - 1, height - 1) + 1);
  for (uint8_t& gray : grays) gray = random.gray();
  return painted(
      width, height, random, [&](int x, int y) { return grays[rib_of(x, y)]; },
      [](int) { return rib_noise; });
}

// The length spans 50 degrees, 25 to each side: a length of 1000 gives about 1072 pixels.
double camera::focal_length() const { return length() / 2.0 / std::tan(25 * degree); }

// The engine's focal length for this length need not be the one that the frames are rendered with.
// Its ratio of radius to focal length is therefore applied to the camera's own, which gives the
// pixels per radian in the middle of a stitched frame.
double camera::radius() const {
  return focal_length() * panorama::cylinder_radius(length()) / panorama::focal_length(length());
}

scene::scene(picture map, double degrees)
    : map_(std::move(map)),
      pixels_per_radian_(static_cast<float>(map_->width / degrees / degree)) {}

// A photo covers a quarter of `degrees`. Beyond that angle the strip repeats, because sample()
// wraps columns.
scene scene::of_photos(double degrees) {
  constexpr int side = 512;
  picture strip(4 * side, side, kob_image_format_rgba32);
  int left = 0;
  for (const char* name : {"coffee", "astronaut", "rocket", "grace_hopper"}) {
    strip.paste(picture::photo(name).resized(side, side), left, 0);
    left += side;
  }
  return scene(std::move(strip), degrees);
}

void scene::sample(float longitude, float latitude, uint8_t* rgba) const {
  const plane<const uint8_t> map = first_plane(*map_);
  const auto width = static_cast<float>(map_->width);
  const auto last_row = static_cast<float>(map.height - 1);
  // Half a width puts longitude zero in the map's middle. The whole width added to it keeps x
  // positive for longitudes to the left, so that the cast below rounds down. At a width of 2048,
  // longitude zero gives 3071.5, midway between columns 1023 and 1024.
  const float x = 1.5f * width - 0.5f + longitude * pixels_per_radian_;
  // Held one row short of the last so that the row below, read for the mix, exists. Latitudes
  // beyond the map repeat its edge.
  const float y = std::clamp(last_row / 2 + latitude * pixels_per_radian_, 0.0f, last_row - 1);
  const auto column = static_cast<int>(x);
  const auto row = static_cast<int>(y);
  const uint8_t* left = map.row(row) + column % map_->width * 4;
  // The neighbor wraps separately, so the map's last column blends into its first without a seam.
  const uint8_t* right = map.row(row) + (column + 1) % map_->width * 4;
  const auto mix = [](float a, float b, float share) { return a + (b - a) * share; };
  for (int k = 0; k < 3; ++k) {
    const float above = mix(left[k], right[k], x - column);
    const float below = mix(left[k + map.stride], right[k + map.stride], x - column);
    rgba[k] = static_cast<uint8_t>(mix(above, below, y - row) + 0.5f);
  }
}

picture scene::view(const camera& lens, const shot& at) const {
  const double focal = lens.focal_length();
  // A vertical lens is rolled by a further quarter turn, so the sweep runs along the frame's
  // height.
  const double angle = at.roll + (lens.is_vertical() ? 90 * degree : 0);
  const double cos_roll = std::cos(angle), sin_roll = std::sin(angle);
  const double cos_tilt = std::cos(at.tilt), sin_tilt = std::sin(at.tilt);
  const auto turn = static_cast<float>(lens.sign() * at.turn);

  picture rgba(lens.width, lens.height, kob_image_format_rgba32);
  for (int y = 0; y < lens.height; ++y) {
    uint8_t* pixel = rgba.pixel(0, y);
    for (int x = 0; x < lens.width; ++x, pixel += 4) {
      const double u = x - (lens.width - 1) / 2.0;
      const double v = y - (lens.height - 1) / 2.0;
      const double level = u * sin_roll + v * cos_roll;
      const auto right = static_cast<float>(u * cos_roll - v * sin_roll);
      // Roll is undone first, then tilt turns the ray about the horizontal axis. For the frame's
      // center this leaves a latitude equal to the tilt, so a positive tilt looks toward lower
      // rows of the map.
      const auto down = static_cast<float>(level * cos_tilt + focal * sin_tilt);
      const auto ahead = static_cast<float>(focal * cos_tilt - level * sin_tilt);
      // The division needs `ahead` to be positive, which holds while tilts are as small as those
      // of hand_held().
      sample(turn + std::atan(right / ahead),
             std::atan(down / std::sqrt(right * right + ahead * ahead)), pixel);
    }
  }
  picture frame = rgba.converted(lens.format, lens.padding);
  // Exposure and noise go onto the converted frame's luma, so the conversion does not alter them.
  expose(frame, lens, at);
  return frame;
}

picture scene::cylinder(double radius, const kob_rect& area, double stretch) const {
  picture rgba(rect_width(area), rect_height(area), kob_image_format_rgba32);
  for (int y = 0; y < rgba->height; ++y) {
    // The area counts pixels from longitude zero and the horizon, and may be negative. Rows follow
    // the tangent of latitude and columns follow longitude itself, as on an unrolled cylinder; the
    // stretch acts on columns alone.
    const auto latitude = static_cast<float>(std::atan((area.top + y) / radius));
    uint8_t* pixel = rgba.pixel(0, y);
    for (int x = area.left; x < area.right; ++x, pixel += 4) {
      sample(static_cast<float>(x * stretch / radius), latitude, pixel);
    }
  }
  return rgba.converted(kob_image_format_gray);
}

true_offset::true_offset(const camera& lens, const shot& first, const shot& second) {
  // The point halfway between the two views lies half the turn from each one's middle. The
  // engine's projection is applied to that place on the frame, and the two equal halves make up
  // the offset.
  const double on_frame = lens.focal_length() * std::tan((second.turn - first.turn) / 2);
  const double angle = std::atan(on_frame / panorama::focal_length(lens.length()));
  x = 2 * panorama::cylinder_radius(lens.length()) * std::sin(angle);
  y = lens.radius() * (second.tilt - first.tilt) * std::cos(angle);
}

// The first frame counts whole and each later one adds its step: a length of 1000 and three steps
// of 400 make 2200, or 2000 if the canvas holds two frames.
double true_length(const camera& lens, const std::vector<shot>& shots, double canvas_frames) {
  double length = lens.length();
  for (size_t k = 1; k < shots.size(); ++k) length += true_offset(lens, shots[k - 1], shots[k]).x;
  return std::min(length, canvas_frames * lens.length());
}

namespace {

// One capture of a sweep.
class sweep_capture {
 public:
  sweep_capture(kob_panorama* panorama, int overlap, const camera& lens, const kob_image& first,
                const shot& at)
      : panorama_(panorama), direction_(lens.direction) {
    const kob_panorama_parameters parameters = {overlap, lens.direction};
    checked(kob_panorama_reset(panorama));
    checked(kob_panorama_set_parameters(panorama, &parameters));
    // The first frame has nothing to be placed against, so it goes in without an offset. It must
    // follow the reset and the parameters.
    checked(kob_panorama_stitch_one_image(panorama, &first, nullptr));
    record_.shots.push_back(at);
  }

  void see(const kob_image& preview, const kob_image& frame, const shot& at,
           const offset_change& change) {
    if (!record_.open) return;
    kob_point offset;
    kob_panorama_direction direction = PANO_DIR_UNKNOWN;
    const int32_t due =
        kob_panorama_detect_frame_to_stitch(panorama_, &preview, &offset, &direction);
    // Tested ahead of checked(), because here this status ends the capture and is not an error.
    if (due == kob_err_invalid_status) {
      record_.open = false;
      return;
    }
    if (!checked(due)) return;
    if (direction != direction_) throw std::runtime_error("The wrong direction was detected");
    ++record_.due;
    // Runs between detection and stitching, with the count of due frames starting at 1. The offset
    // goes to stitch() afterwards.
    if (change) change(record_.due, offset);
    stitch(frame, offset, at);
  }

  bool open() const { return record_.open; }
  capture_record&& record() && { return std::move(record_); }

 private:
  void stitch(const kob_image& frame, const kob_point& offset, const shot& at) {
    const kob_err stitched = kob_panorama_stitch_one_image(panorama_, &frame, &offset);
    if (stitched == kob_success) {
      record_.shots.push_back(at);
    } else if (stitched == kob_err_invalid_status) {
      record_.open = false;
    } else {
      // Any other error is counted and the sweep goes on; the code of the first one is kept. The
      // shot is left out, so the shots stay in step with the frames that were taken.
      if (record_.refused++ == 0) record_.first_refusal = stitched;
    }
  }

  kob_panorama* panorama_;
  kob_panorama_direction direction_;
  capture_record record_;
};

}  // namespace

// Films the same views for several panoramas, rendering each view once for all of them. There must
// be an overlap for every panorama, and with no panoramas the result is empty.
std::vector<capture_record> film_sweep(std::span<kob_panorama* const> panoramas,
                                       std::span<const int> overlaps, const scene& world,
                                       const camera& lens, const turning& turn,
                                       const offset_change& change) {
  const int last_tick = static_cast<int>(turn.degrees / turn.pace);
  const double sway = turn.swaying ? 2 : 0;
  const shot start = hand_held(0, turn.pace, sway);
  const picture first = world.view(lens, start);
  std::vector<sweep_capture> captures;
  for (size_t k = 0; k < panoramas.size(); ++k) {
    captures.emplace_back(panoramas[k], overlaps[k], lens, *first, start);
  }
  const auto any_open = [&] {
    return std::ranges::any_of(captures, [](const sweep_capture& each) { return each.open(); });
  };
  for (int tick = 0; tick < last_tick && any_open(); ++tick) {
    const shot now = hand_held(tick, turn.pace, sway);
    // The shot at tick 0 equals the start, so the first frame is used again as its preview.
    const picture preview = tick == 0 ? first : world.view(lens, now);
    for (sweep_capture& each : captures) each.see(*preview, *preview, now, change);
  }
  std::vector<capture_record> records;
  records.reserve(captures.size());
  for (sweep_capture& each : captures) records.push_back(std::move(each).record());
  return records;
}

capture_record film_sweep(kob_panorama* panorama, int overlap, const scene& world,
                          const camera& lens, const turning& turn, const offset_change& change) {
  kob_panorama* const panoramas[] = {panorama};
  const int overlaps[] = {overlap};
  // Indexing a temporary vector gives an lvalue; the move spares a copy of the record.
  return std::move(film_sweep(panoramas, overlaps, world, lens, turn, change)[0]);
}

footage film_until_refused(kob_panorama* panorama, const scene& world, const camera& lens,
                           int frame_count, double pace, int preview_width, int spoiled_due) {
  const int last_tick = static_cast<int>(360 / pace);
  camera finder = lens;
  finder.width = preview_width;
  // Keeps the frame's proportions, rounded down: 4000 by 3000 with previews of 400 gives 300 rows.
  finder.height = lens.height * preview_width / lens.width;

  footage taken = {{hand_held(0, pace)}};
  // Nothing is reset or set here, so the panorama must come ready for a first frame and set to the
  // lens's direction.
  checked(kob_panorama_stitch_one_image(panorama, world.view(lens, taken.shots[0]).get(), nullptr));
  bool spoiled = false;
  for (int tick = 0; std::ssize(taken.shots) < frame_count && tick < last_tick; ++tick) {
    const shot now = hand_held(tick, pace);
    kob_point offset;
    kob_panorama_direction direction = PANO_DIR_UNKNOWN;
    const picture preview = world.view(finder, now);
    const int32_t due =
        kob_panorama_detect_frame_to_stitch(panorama, preview.get(), &offset, &direction);
    if (due == kob_err_invalid_status && std::ssize(taken.shots) > 1) break;  // all slots taken
    if (!checked(due)) continue;
    if (direction != lens.direction) throw std::runtime_error("The wrong direction was detected");
    taken.due_numbers.push_back(due);
    const picture frame = world.view(lens, now);
    // The exchange is reached when the number matches and spoils the first such frame alone. If
    // the same number comes due again, that frame is stitched as it should be.
    if (due == spoiled_due && !std::exchange(spoiled, true)) {
      const picture narrower = frame.cropped({0, 0, lens.width - 2, lens.height});
      if (kob_panorama_stitch_one_image(panorama, narrower.get(), &offset) == kob_success) {
        throw std::runtime_error("A frame of another size was taken");
      }
      continue;
    }
    taken.refusal = kob_panorama_stitch_one_image(panorama, frame.get(), &offset);
    // Leaves before the shot is recorded, so the shots are those of frames that were taken.
    if (taken.refusal != kob_success) break;
    taken.shots.push_back(now);
  }
  return taken;
}

// May return fewer shots than asked for: a full turn or a full panorama ends the filming without a
// refusal.
std::vector<shot> film(kob_panorama* panorama, const scene& world, const camera& lens,
                       int frame_count) {
  footage taken = film_until_refused(panorama, world, lens, frame_count);
  checked(taken.refusal);
  return std::move(taken.shots);
}

tile_count match_tiles(const kob_image& panorama, const scene& world, const camera& lens,
                       const std::vector<shot>& shots) {
  constexpr double min_deviation = 8;  // luma levels
  constexpr double min_correlation = 0.8;
  constexpr int reach = 24;       // pixels, at the first frame
  constexpr double drift = 0.02;  // of the distance from there: a frame's sides are foreshortened
  constexpr int coarse = 4;       // the first search is at a quarter of the size

  const auto [up, down] = std::ranges::minmax(shots, {}, &shot::tilt);
  // Where longitude zero and the horizon fall in the panorama. The first frame is at its left end,
  // or at its right end for a negative sign: a width of 3000 and a length of 1000 then give 2500.
  // The middle row shows the mean of the extreme tilts. There must be at least one shot.
  const kob_point origin = {
      lens.sign() > 0 ? lens.length() / 2 : panorama.width - lens.length() / 2,
      panorama.height / 2 - static_cast<int>((up.tilt + down.tilt) / 2 * lens.radius())};
  // Room for the widest search, plus 8 pixels for the finer one and for rounding. It is a multiple
  // of `coarse`, so dividing a tile's place by it below is exact. At a width of 3000 it is 24 + 60
  // + 8 = 92.
  const kob_point border = {round_up(reach + static_cast<int>(drift * panorama.width), coarse) + 8,
                            reach + 8};
  const picture truth = world.cylinder(
      lens.radius(), {-origin.x - border.x, -origin.y - border.y,
                      panorama.width - origin.x + border.x, panorama.height - origin.y + border.y});
  // Two halvings make the quarter size that `coarse` stands for; the two must change together.
  const picture small_truth = halved(*halved(*truth));
  const picture small_panorama = halved(*halved(panorama));

  tile_count count;
  // Strips at the right and bottom too narrow for a whole tile are not judged.
  for (int y = 0; y + tile_side <= panorama.height; y += tile_side) {
    for (int x = 0; x + tile_side <= panorama.width; x += tile_side) {
      const plane<const uint8_t> tile = square(luma_plane(panorama), {x, y}, tile_side);
      // A nearly flat tile would correlate with noise, so it counts neither for nor against.
      if (compare(tile, tile).deviation < min_deviation) continue;
      const int reach_x = reach + static_cast<int>(drift * std::abs(x - origin.x));
      const kob_point rough =
          search(square(luma_plane(*small_panorama), {x / coarse, y / coarse}, tile_side / coarse),
                 luma_plane(*small_truth), {(x + border.x) / coarse, (y + border.y) / coarse},
                 {reach_x / coarse, reach / coarse})
              .corner;
      // Three pixels either way cover the gaps between the coarse search's steps of four.
      const sighting best =
          search(tile, luma_plane(*truth), {coarse * rough.x, coarse * rough.y}, {3, 3});
      const kob_point middle = {best.corner.x + tile_side / 2 - origin.x - border.x,
                                best.corner.y + tile_side / 2 - origin.y - border.y};
      ++count.textured;
      // The second search renders four patches of its own, so it runs just for tiles that the
      // first did not match.
      count.matching +=
          best.correlation > min_correlation ||
          search_foreshortened(tile, world, lens.radius(), middle).correlation > min_correlation;
    }
  }
  return count;
}

bool panorama_check::is_right() const {
  constexpr double max_length_error = 0.15;
  constexpr double min_matching_share = 0.8;
  // A plain panorama has no tile to tell.
  return std::abs(length_ratio - 1) <= max_length_error &&
         (tiles.textured == 0 || tiles.share() >= min_matching_share);
}

panorama_check check_panorama(const kob_image& panorama, const scene& world, const camera& lens,
                              const std::vector<shot>& shots, double canvas_frames) {
  // A vertical panorama comes back turned, so its width is along the sweep too.
  return {panorama.width / true_length(lens, shots, canvas_frames),
          match_tiles(panorama, world, lens, shots)};
}

// Counts luma of exactly 0; a level of 1 is not black here.
int count_black_pixels(const kob_image& panorama) {
  const plane<const uint8_t> luma = luma_plane(panorama);
  int count = 0;
  for (int y = 0; y < luma.height; ++y) {
    count += static_cast<int>(std::count(luma.row(y), luma.row(y) + luma.width, 0));
  }
  return count;
}

}  // namespace kob::test
