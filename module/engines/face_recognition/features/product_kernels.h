// Sums of products of 16-bit values, modulo 2^32. `b` holds as many values as `a`.
#pragma once

#include <cstdint>
#include <span>

namespace kob::face_recognition {

// Of a[i] × b[i].
uint32_t sum_products(std::span<const int16_t> a, const int16_t* b);

// Of (a[i] × b[i] × 8) >> 10, each product wrapped to 32 bits before its shift.
uint32_t sum_scaled_products(std::span<const int16_t> a, const int16_t* b);

}  // namespace kob::face_recognition
