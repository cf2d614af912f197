// Local binary patterns: one bit for each of eight neighbours, clockwise from the top-left one.
#pragma once

#include <array>
#include <cstdint>

#include "kob/geometry.h"

namespace kob {

inline constexpr int lbp_code_count = 256;

// Where the neighbour of each bit lies, y growing downwards.
inline constexpr std::array<kob_point, 8> lbp_directions = {
    {{-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}}};

// The code of the same pattern with left and right exchanged: bit j becomes bit (2 − j) mod 8.
constexpr uint8_t mirror_lbp_code(uint8_t code) {
  unsigned mirrored = 0;
  for (unsigned bit = 0; bit < 8; ++bit) mirrored |= (code >> bit & 1u) << ((2 - bit) % 8);
  return static_cast<uint8_t>(mirrored);
}

// Fills `mirrored` with the table that answers for mirrored patterns as `table` does for the
// originals. Each has lbp_code_count entries, and they do not overlap.
template <typename T>
void mirror_lbp_table(const T* table, T* mirrored) {
  static constexpr auto mirrored_codes = [] {
    std::array<uint8_t, lbp_code_count> codes{};
    for (int code = 0; code < lbp_code_count; ++code) codes[code] = mirror_lbp_code(code);
    return codes;
  }();
  for (int code = 0; code < lbp_code_count; ++code) mirrored[mirrored_codes[code]] = table[code];
}

}  // namespace kob
