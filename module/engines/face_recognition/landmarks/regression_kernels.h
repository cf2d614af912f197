#pragma once

#include <span>

namespace kob::face_recognition {

// `a` holds a multiple of 32 values, and `b` as many. The same bits at every vector width.
float dot_product(std::span<const float> a, const float* b);

}  // namespace kob::face_recognition
