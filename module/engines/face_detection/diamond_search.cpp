#include "module/engines/face_detection/diamond_search.h"

#include <array>
#include <numeric>

namespace kob::face_detection {
namespace {

// The pixels in the middle of each row that belong to the disc.
constexpr std::array<int, BLOCK_SIZE> disc_rows = {6,  10, 12, 14, 14, 16, 16, 16,
                                                   16, 16, 16, 14, 14, 12, 10, 6};
constexpr int disc_area = std::accumulate(disc_rows.begin(), disc_rows.end(), 0);

// Of points with equal differences the earlier wins. As they are in reading order, a walk on level
// ground moves up or left, and so comes to an end.
constexpr std::array<kob_point, 9> large_diamond = {
    {{0, -2}, {-1, -1}, {1, -1}, {-2, 0}, {0, 0}, {2, 0}, {-1, 1}, {1, 1}, {0, 2}}};
constexpr std::array<kob_point, 5> small_diamond = {{{0, -1}, {-1, 0}, {0, 0}, {1, 0}, {0, 1}}};
constexpr kob_point no_move = {0, 0};

int32_t sum_over_disc(auto value_at) {
  int32_t sum = 0;
  for (int y = 0; y < BLOCK_SIZE; ++y) {
    const int margin = (BLOCK_SIZE - disc_rows[y]) / 2;
    for (int x = margin; x < BLOCK_SIZE - margin; ++x) sum += value_at(x, y);
  }
  return sum;
}

constexpr int32_t square(int32_t value) { return value * value; }

class diamond_walk {
 public:
  diamond_walk(plane<const uint8_t> block, plane<const uint8_t> area)
      : block_(block),
        area_(area),
        here_(match_at({(area.width - BLOCK_SIZE) / 2, (area.height - BLOCK_SIZE) / 2})) {}

  // Moves to the best of the points and returns it. Those that the diamond before `last_move` had
  // too are known to be no better, and are passed over.
  kob_point move(std::span<const kob_point> diamond, int step, const kob_point& last_move) {
    block_match best = {here_.corner, INT32_MAX};
    kob_point best_move = no_move;
    for (const kob_point& point : diamond) {
      const kob_point before = {point.x + last_move.x, point.y + last_move.y};
      const bool known = last_move != no_move && std::ranges::count(diamond, before) > 0;
      if (known && point != no_move) continue;
      const block_match there =
          point == no_move
              ? here_
              : match_at({here_.corner.x + step * point.x, here_.corner.y + step * point.y});
      if (there.difference < best.difference) {
        best = there;
        best_move = point;
      }
    }
    here_ = best;
    return best_move;
  }

  const block_match& here() const { return here_; }

 private:
  block_match match_at(const kob_point& corner) const {
    const kob_rect place = {corner.x, corner.y, corner.x + BLOCK_SIZE, corner.y + BLOCK_SIZE};
    if (rect_intersection(place, area_.bounds()) != place) return {corner, INT32_MAX};
    const plane<const uint8_t> under = area_.cropped(place);
    return {corner,
            sum_over_disc([&](int x, int y) { return square(block_.at(x, y) - under.at(x, y)); })};
  }

  plane<const uint8_t> block_;
  plane<const uint8_t> area_;
  block_match here_;
};

}  // namespace

int32_t masked_variance(plane<const uint8_t> block) {
  const int32_t sum = sum_over_disc([&](int x, int y) { return block.at(x, y); });
  const int32_t squares = sum_over_disc([&](int x, int y) { return square(block.at(x, y)); });
  return squares / disc_area - square(sum / disc_area);
}

block_match diamond_search(plane<const uint8_t> block, plane<const uint8_t> area) {
  diamond_walk walk(block, area);
  for (const int step : {2, 1}) {
    kob_point last_move = no_move;
    do {
      last_move = walk.move(large_diamond, step, last_move);
    } while (last_move != no_move);
  }
  walk.move(small_diamond, 1, no_move);
  return walk.here();
}

}  // namespace kob::face_detection
