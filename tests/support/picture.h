// Images for tests, fuzzers, benchmarks and evaluations.
#pragma once

#include <random>
#include <span>
#include <string>
#include <vector>

#include "image/layout.h"

namespace kob::test {

// U and V, both ends included.
struct chroma_box {
  struct range {
    int low;
    int high;

    constexpr bool contains(int value) const { return low <= value && value <= high; }
  } u, v;
};

inline constexpr chroma_box neutral_chroma = {{128, 128}, {128, 128}};

// Gray as a camera gives it, with chroma noise of up to 4 levels on the sides of neutral where no
// skin lies: neither skin smoothing engine may change it.
inline constexpr chroma_box grays_that_are_not_skin[] = {
    neutral_chroma, {{128, 131}, {124, 131}}, {{124, 127}, {124, 127}}};

// Pixels in a block of exactly the record's size, so that a sanitizer sees any step outside.
class picture {
 public:
  picture() = default;

  // Zeroed. `padding` bytes follow each row of the first plane.
  picture(int width, int height, kob_image_format format, int padding = 0);

  explicit picture(const kob_image& image, int padding = 0);
  picture(const picture& other);
  picture(picture&&) = default;
  picture& operator=(picture other);

  // A photo of examples/photos as rgba32: "astronaut" and "grace_hopper" (512 × 512 and 512 × 600,
  // a face each), "coffee" (600 × 400) or "rocket" (640 × 426).
  static picture photo(const std::string& name);

  // The same random bytes for a seed on every target, padding included.
  static picture noise(int width, int height, kob_image_format format, int padding = 0,
                       uint32_t seed = 1);

  // Gray from black at the left to white at the right, every level in a band of `width` / 256
  // columns, roughened by up to 8 levels. Its chroma is random within `tint`: in nv12 each pair's,
  // in rgba32 each pixel's, whose R, G and B then lie up to 8 levels apart.
  static picture textured_gray(int width, int height, kob_image_format format,
                               const chroma_box& tint = neutral_chroma);

  // Any format to any other. YUV formats need even sizes.
  picture converted(kob_image_format format, int padding = 0) const;

  // For gray and rgba32.
  picture resized(int width, int height) const;
  picture cropped(const kob_rect& area) const;
  void paste(const picture& other, int left, int top);

  // Cuts the buffer, or extends it with zeros, to `size` bytes, which the record then claims.
  void resize_buffer(int32_t size);

  void save_png(const std::string& path) const;

  kob_image* get() { return &image_; }
  const kob_image* get() const { return &image_; }
  const kob_image& operator*() const { return image_; }
  kob_image* operator->() { return &image_; }
  const kob_image* operator->() const { return &image_; }

  // The first byte of a pixel in the first plane.
  uint8_t* pixel(int x, int y) const;

  std::vector<uint8_t>& bytes() { return bytes_; }
  const std::vector<uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
  kob_image image_{};
};

// Up to `levels` either way on each pixel of the first plane, drawn from `random`, as a camera's
// sensor adds it anew in each frame.
void add_sensor_noise(const picture& frame, int levels, std::minstd_rand& random);

// FNV-1a. A test that pins a checksum proves that every target and SIMD level gives those bytes.
uint32_t checksum(std::span<const uint8_t> bytes);

// Of all planes, without their padding.
uint32_t checksum(const kob_image& image);

}  // namespace kob::test
