/*
 * Makes, converts, compares by checksum and saves the images that tests work on. Each picture owns
 * its bytes in a vector, and its record points into them, so whatever moves or replaces the vector
 * must also set the record's pointer. Other pictures and library results come in through the
 * copying constructor, and most pixel work goes through the first plane. Failures of the library
 * or of file access are thrown.
 */
#include "tests/support/picture.h"

#include <algorithm>
#include <memory>
#include <random>
#include <stdexcept>

#define STBI_ONLY_JPEG
#define STBI_NO_SIMD
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include "image/colour.h"
#include "image/owned_image.h"
#include "image/resample.h"
#include "tests/support/checked.h"

namespace kob::test {
namespace {}  // namespace

picture::picture(int width, int height, kob_image_format format, int padding) {
  const int stride = width * bytes_per_pixel(format) + padding;
  // In 4:2:0 the chroma adds half of the first plane. A stride of 8 and a height of 4 give 3 * 8 *
  // 4 / 2 = 48 bytes, 32 of luma and 16 of chroma.
  const int size = is_420(format) ? 3 * stride * height / 2 : stride * height;
  bytes_.resize(size);
  image_ = {bytes_.data(), size, width, height, format, stride, 0};
}

picture::picture(const kob_image& image, int padding)
    : picture(image.width, image.height, image.format, padding) {
  checked(kob_image_copy(&image, &image_));
}

picture::picture(const picture& other) : bytes_(other.bytes_), image_(other.image_) {
  // The copied record still points into the other picture's bytes.
  image_.data = bytes_.data();
}

picture& picture::operator=(picture other) {
  // Swapping vectors exchanges their blocks without moving the bytes, so the pointer in the other
  // record stays right and can be taken over as it is.
  bytes_.swap(other.bytes_);
  image_ = other.image_;
  return *this;
}

picture picture::photo(const std::string& name) {
  const std::string path = KOB_PHOTO_DIR "/" + name + ".jpg";
  kob_image image = {.format = kob_image_format_rgba32};
  image.data = stbi_load(path.c_str(), &image.width, &image.height, nullptr, 4);
  if (!image.data) throw std::runtime_error("cannot read " + path);
  // Frees the decoder's block once the returned picture has its own copy, and also when that copy
  // throws.
  const std::unique_ptr<void, void (*)(void*)> owner(image.data, stbi_image_free);
  return picture(image);
}

picture picture::noise(int width, int height, kob_image_format format, int padding, uint32_t seed) {
  picture result(width, height, format, padding);
  std::mt19937 random(seed);
  // The standard fixes the output of mt19937 but not that of its distributions, so the low byte of
  // each draw is taken directly.
  for (uint8_t& byte : result.bytes_) byte = static_cast<uint8_t>(random());
  return result;
}

namespace {

// R = G = B = `level`, nudged at random until its chroma lies in `tint`.
rgb tinted_gray(uint8_t level, const chroma_box& tint, std::mt19937& random) {
  constexpr int reach = 8;  // levels of R, G or B, enough for chroma 4 off neutral
  constexpr int attempts = 100000;
  rgb c = {level, level, level};
  const auto nudged = [&](uint8_t channel) {
    const int by = static_cast<int>(random() % (2 * reach + 1)) - reach;
    return static_cast<uint8_t>(std::clamp(channel + by, 0, 255));
  };
  // Each attempt nudges `level` itself, not the last candidate, so no channel drifts more than 8
  // levels away. A gray that already fits is returned without a draw.
  for (int attempt = 0; attempt < attempts; ++attempt) {
    if (tint.u.contains(u_of(c)) && tint.v.contains(v_of(c))) return c;
    c = {nudged(level), nudged(level), nudged(level)};
  }
  throw std::runtime_error("no gray of this level has such chroma");
}

}  // namespace

picture picture::textured_gray(int width, int height, kob_image_format format,
                               const chroma_box& tint) {
  constexpr int levels = 256;
  constexpr int roughness = 8;
  picture result(width, height, format);
  std::mt19937 random(1);
  // The tints have a generator of their own, so that the gray noise is the same for each tint.
  std::mt19937 tints(2);
  const int pixel_bytes = bytes_per_pixel(format);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const int noise = static_cast<int>(random() % (2 * roughness + 1)) - roughness;
      // At x = 100 of a width of 512 the ramp gives 100 * 256 / 512 = 50, and the noise makes that
      // 42 to 58.
      const auto level = static_cast<uint8_t>(std::clamp(x * levels / width + noise, 0, 255));
      uint8_t* pixel = result.pixel(x, y);
      if (format == kob_image_format_rgba32) {
        const rgb c = tinted_gray(level, tint, tints);
        std::copy_n(&c.r, 3, pixel);
        pixel[3] = 255;
      } else {
        std::fill_n(pixel, std::min(pixel_bytes, 3), level);
      }
    }
  }
  if (format == kob_image_format_nv12) {
    const plane<uint8_t> chroma = chroma_plane(*result);
    const auto within = [&](const chroma_box::range& r) {
      // Both ends can occur: 124 to 131 draws from 131 - 124 + 1 = 8 values.
      return static_cast<uint8_t>(r.low + static_cast<int>(tints() % (r.high - r.low + 1)));
    };
    for (int y = 0; y < chroma.height; ++y) {
      for (int x = 0; x < chroma.width; x += 2) {
        chroma.row(y)[x] = within(tint.u);
        chroma.row(y)[x + 1] = within(tint.v);
      }
    }
  }
  return result;
}

picture picture::converted(kob_image_format format, int padding) const {
  if (format == image_.format) return picture(image_, padding);
  owned_image rgba;
  owned_image result;
  checked(kob_image_convert_to_rgba(&image_, rgba.get()));
  checked(kob_image_convert(rgba.get(), result.get(), format));
  result.get()->rotation = image_.rotation;
  return picture(*result, padding);
}

picture picture::resized(int width, int height) const {
  picture result(width, height, image_.format);
  std::ranges::fill(result.bytes_, 255);
  checked(image_.format == kob_image_format_gray
              ? resize_grayimage_bilinear(luma_plane(*result), luma_plane(image_))
              : crop_resize_image_bilinear(*result, image_, luma_plane(image_).bounds()));
  return result;
}

picture picture::cropped(const kob_rect& area) const {
  picture result(rect_width(area), rect_height(area), image_.format);
  // Shifts the source so that the area's corner lands at 0, 0. Parts of the area outside the
  // source stay zero.
  result.paste(*this, -area.left, -area.top);
  return result;
}

void picture::paste(const picture& other, int left, int top) {
  // Clips to this picture. With `left` at -10 the area starts at column 0, which takes the other
  // picture's column 0 - (-10) = 10.
  const kob_rect area = rect_intersection({left, top, left + other->width, top + other->height},
                                          luma_plane(image_).bounds());
  if (rect_is_empty(area)) return;
  for (int y = area.top; y < area.bottom; ++y) {
    std::copy_n(other.pixel(area.left - left, y - top),
                rect_width(area) * bytes_per_pixel(image_.format), pixel(area.left, y));
  }
}

void picture::resize_buffer(int32_t size) {
  bytes_.resize(size);
  bytes_.shrink_to_fit();  // so that a sanitizer sees a step past the new end
  image_.data = bytes_.data();
  image_.size = size;
}

void picture::save_png(const std::string& path) const {
  const picture rgba = converted(kob_image_format_rgba32);
  if (!stbi_write_png(path.c_str(), rgba->width, rgba->height, 4, rgba->data, rgba->stride)) {
    throw std::runtime_error("cannot write " + path);
  }
}

uint8_t* picture::pixel(int x, int y) const {
  return &first_plane(image_).at(x * bytes_per_pixel(image_.format), y);
}

void add_sensor_noise(const picture& frame, int levels, std::minstd_rand& random) {
  const plane<uint8_t> luma = luma_plane(*frame);
  for (int y = 0; y < luma.height; ++y) {
    for (uint8_t& value : std::span(luma.row(y), luma.width)) {
      // For 2 levels the remainder is 0 to 4, which becomes -2 to 2. The sum is saturated, since
      // wrapping would turn near white into black.
      value = saturate_to_byte(value + static_cast<int>(random() % (2 * levels + 1)) - levels);
    }
  }
}

uint32_t checksum(std::span<const uint8_t> bytes) {
  uint32_t hash = 2166136261u;
  for (const uint8_t byte : bytes) hash = (hash ^ byte) * 16777619u;
  return hash;
}

// The copy has no padding, so equal pixels give equal checksums whatever their strides.
uint32_t checksum(const kob_image& image) { return checksum(picture(image).bytes()); }

}  // namespace kob::test
