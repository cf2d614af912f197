// Sweeps of a simulated camera, and how well a panorama agrees with the world that it saw.
#pragma once

#include <cmath>
#include <functional>
#include <span>
#include <vector>

#include "kob/panorama.h"
#include "tests/support/picture.h"

namespace kob::test {

// It sees 50 degrees along the sweep. For a vertical sweep it is held on its side, so that the
// panorama, which comes back turned, shows the scene upright.
struct camera {
  int width;
  int height;
  kob_panorama_direction direction = PANO_DIR_RIGHT;
  kob_image_format format = kob_image_format_nv12;
  int padding = 0;
  int noise = 0;  // luma levels either way

  bool is_vertical() const { return direction == PANO_DIR_DOWN || direction == PANO_DIR_UP; }
  int length() const { return is_vertical() ? height : width; }

  // Of the longitude as the sweep goes on.
  int sign() const { return direction == PANO_DIR_RIGHT || direction == PANO_DIR_UP ? 1 : -1; }

  // In pixels: of the lens, and of the cylinder that the engines put its frames on.
  double focal_length() const;
  double radius() const;
};

struct shot {
  double turn = 0;  // radians along the sweep
  double tilt = 0;  // radians downward
  double roll = 0;
  double exposure = 1;
};

class scene {
 public:
  // An rgba32 picture by longitude and latitude, `degrees` wide.
  explicit scene(picture map, double degrees = 360);

  // The bundled photos side by side.
  static scene of_photos(double degrees = 360);

  picture view(const camera& lens, const shot& at) const;

  // The gray unrolled cylinder. Its origin lies straight ahead. Drawn `stretch` times as densely
  // along the sweep, a column x shows the longitude of x * stretch.
  picture cylinder(double radius, const kob_rect& area, double stretch = 1) const;

 private:
  void sample(float longitude, float latitude, uint8_t* rgba) const;

  picture map_;
  float pixels_per_radian_;
};

// Where the engines' projection of the second shot lies in that of the first, by the middle of
// their overlap.
struct true_offset {
  true_offset(const camera& lens, const shot& first, const shot& second);

  double x;
  double y;
};

// A finely ribbed wall, as of ribbed metal, slats, blinds or a fence, as an rgba32 map by longitude
// and latitude: columns of random gray `rib` pixels wide, a dark post every 512th column, a dark
// band across at a little below the middle, and noise of 3 levels. The same for a seed on every
// target.
picture ribbed_wall(int width, int height, int rib, uint32_t seed = 1);

// Walls of other fine textures, as rgba32 maps by longitude and latitude, each the same for a seed
// on every target. Noise, where there is any, belongs to the wall; it is given as one standard
// deviation.

// Left of the column at `boundary` degrees of longitude, counted from the middle of the map, a
// plain wall: gray 128, with a gradient of 16 levels across the map and 8 down it, and noise of 2
// levels. Right of it, ribs 5 pixels wide, each of a random gray, with noise of 3.
picture plain_beside_ribs(int width, int height, double boundary, uint32_t seed = 1);

// Ribs of random widths from 2 to 12 pixels, each of a random gray, with noise of 3 levels. Nothing
// runs across them.
picture uneven_ribs(int width, int height, uint32_t seed = 1);

// A random gray for each 2 × 2 block, blurred by 0.7 pixels, and a dozen dark ellipses and boxes,
// 40 to 240 pixels across, about the horizon: there the grain is darkened to 30 %.
picture grain(int width, int height, uint32_t seed = 1);

// Ribs 5 pixels across, each of a random gray, leaning 30 degrees from the vertical, with noise of
// 3 levels.
picture leaning_ribs(int width, int height, uint32_t seed = 1);

// The GPU panorama ends after this many frames' length.
inline constexpr double gpu_canvas_frames = 4.5;

// How long the panorama of these shots is along the sweep, in pixels: a frame's length and the
// steps between them on the cylinder, up to a canvas of `canvas_frames` frames' length.
double true_length(const camera& lens, const std::vector<shot>& shots,
                   double canvas_frames = INFINITY);

// The shots that a capture stitched, and the refusal that ended it: an application then runs with
// the frames that it has.
struct footage {
  std::vector<shot> shots;
  kob_err refusal = kob_success;
  std::vector<int32_t> due_numbers;  // as detection answered them, a refused frame's too
};

// Drives a capture as an application does, with a shaking hand, up to the run or until the capture
// holds all the frames that it can. The camera turns by `pace` degrees per preview on average. The
// first frame due as number `spoiled_due` is handed two columns short, which is refused, and the
// capture goes on to the next frame that is due, which has that number again.
footage film_until_refused(kob_panorama* panorama, const scene& world, const camera& lens,
                           int frame_count, double pace = 1, int preview_width = 160,
                           int spoiled_due = 0);

// What a capture did when it was driven as the manual shows.
struct capture_record {
  std::vector<shot> shots;  // those stitched, from the first frame on
  int due = 0;              // frames that detection called due
  int refused = 0;          // stitches of those that failed other than as the capture's end
  kob_err first_refusal = kob_success;
  bool open = true;  // until detection or a stitch answers kob_err_invalid_status
};

// May change the offset that detection gave for its `due`-th frame, counted from 1.
using offset_change = std::function<void(int due, kob_point& offset)>;

// The camera turns by `pace` degrees per preview on average, for `degrees`, with a shaking hand: at
// an even pace, or one that sways by up to 2/7 either way.
struct turning {
  double pace;
  double degrees;
  bool swaying = false;
};

// Until the camera has turned or no capture is open. Each preview is also the frame. Every capture
// is reset, set to its overlap and the camera's direction, and begins with the first frame; then
// every preview goes to detection, a frame that is due is stitched with the offset that detection
// gave, and after a refused frame the capture goes on. Throws when a call fails otherwise.
std::vector<capture_record> film_sweep(std::span<kob_panorama* const> panoramas,
                                       std::span<const int> overlaps, const scene& world,
                                       const camera& lens, const turning& turn,
                                       const offset_change& change = {});

// The same with one capture.
capture_record film_sweep(kob_panorama* panorama, int overlap, const scene& world,
                          const camera& lens, const turning& turn,
                          const offset_change& change = {});

// With small previews. Returns the shots that were stitched. Throws when a call fails.
std::vector<shot> film(kob_panorama* panorama, const scene& world, const camera& lens,
                       int frame_count);

struct tile_count {
  int textured = 0;
  int matching = 0;

  double share() const { return static_cast<double>(matching) / textured; }
};

// A 64 × 64 tile matches when it correlates above 0.8 with the true cylinder near its place, drawn
// as it is or up to as densely along the sweep as the engines' projection draws a frame's sides.
tile_count match_tiles(const kob_image& panorama, const scene& world, const camera& lens,
                       const std::vector<shot>& shots);

// A panorama is right when its length is within 15 % of the true length and at least 80 % of its
// textured tiles match, where it has any.
struct panorama_check {
  double length_ratio;
  tile_count tiles;

  bool is_right() const;
};

panorama_check check_panorama(const kob_image& panorama, const scene& world, const camera& lens,
                              const std::vector<shot>& shots, double canvas_frames = INFINITY);

// No scene is as dark as a luma of 0.
int count_black_pixels(const kob_image& panorama);

}  // namespace kob::test
