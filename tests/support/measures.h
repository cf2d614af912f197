// How far two pictures of one shape are apart, and how rough one is. In levels of a byte.
#pragma once

#include <cmath>

#include "tests/support/picture.h"

namespace kob::test {

// Of all bytes, padding and alpha included.
inline int largest_difference(const picture& a, const picture& b) {
  int largest = 0;
  for (size_t i = 0; i < a.bytes().size(); ++i) {
    largest = std::max(largest, std::abs(a.bytes()[i] - b.bytes()[i]));
  }
  return largest;
}

// Likewise.
inline size_t differing_bytes(const picture& a, const picture& b) {
  size_t count = 0;
  for (size_t i = 0; i < a.bytes().size(); ++i) count += a.bytes()[i] != b.bytes()[i];
  return count;
}

inline int largest_difference(plane<const uint8_t> a, plane<const uint8_t> b) {
  int largest = 0;
  for_each_point(a.bounds(), [&](int x, int y) {
    largest = std::max(largest, std::abs(a.at(x, y) - b.at(x, y)));
  });
  return largest;
}

inline double mean_difference(plane<const uint8_t> a, plane<const uint8_t> b) {
  double sum = 0;
  for_each_point(a.bounds(), [&](int x, int y) { sum += std::abs(a.at(x, y) - b.at(x, y)); });
  return sum / a.width / a.height;
}

// In dB, of pictures without padding. Alpha does not count.
inline double psnr(const picture& a, const picture& b) {
  double sum = 0;
  for (size_t i = 0; i < a.bytes().size(); ++i) sum += std::pow(a.bytes()[i] - b.bytes()[i], 2);
  const double samples = a.bytes().size() * (a->format == kob_image_format_rgba32 ? 0.75 : 1);
  return 10 * std::log10(255 * 255 * samples / sum);
}

// The sum of the steps between neighbours in a row, of luma or red.
inline double roughness(const picture& image, const kob_rect& area) {
  int sum = 0;
  for_each_point(
      area, [&](int x, int y) { sum += std::abs(*image.pixel(x, y) - *image.pixel(x + 1, y)); });
  return sum;
}

}  // namespace kob::test
