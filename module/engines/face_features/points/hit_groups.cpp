#include "module/engines/face_features/points/hit_groups.h"

#include <cstdlib>

namespace kob::face_features {
namespace {

constexpr int group_distance = 1;  // pixels, in x and in y
constexpr int32_t no_label = -1;

// An integer mean that rounds down would move every point half a working pixel left and up. Hits
// lie at non-negative positions, so halves go up, as they do in the mouth's midpoint.
int32_t nearest_mean(int32_t sum, int32_t count) { return (2 * sum + count) / (2 * count); }

bool are_neighbours(const hit& a, const hit& b) {
  return std::abs(a.point.x - b.point.x) <= group_distance &&
         std::abs(a.point.y - b.point.y) <= group_distance;
}

// Joins the groups that `next` touches under the label of its first neighbour, and returns that.
int32_t join_neighbours(std::span<hit> earlier, const hit& next) {
  int32_t label = no_label;
  for (const hit& neighbour : earlier) {
    if (!are_neighbours(neighbour, next) || neighbour.label == label) continue;
    if (label == no_label) {
      label = neighbour.label;
      continue;
    }
    const int32_t absorbed = neighbour.label;
    for (hit& h : earlier) h.label = h.label == absorbed ? label : h.label;
  }
  return label;
}

hit_group mean_of_group(std::span<const hit> hits, int32_t label) {
  hit_group group = {.label = label};
  for (const hit& h : hits) {
    if (h.label != label) continue;
    group.point.x += h.point.x;
    group.point.y += h.point.y;
    group.score += h.score;
    ++group.size;
  }
  if (group.size == 0) return group;  // absorbed by another
  group.point = {nearest_mean(group.point.x, group.size), nearest_mean(group.point.y, group.size)};
  group.score /= group.size;  // not a position, so it may round down
  return group;
}

}  // namespace

hit_group group_hits(std::span<hit> hits) {
  int32_t label_count = 0;
  for (size_t i = 0; i < hits.size(); ++i) {
    const int32_t label = join_neighbours(hits.first(i), hits[i]);
    hits[i].label = label == no_label ? label_count++ : label;
  }

  hit_group best{};
  for (int32_t label = 0; label < label_count; ++label) {
    const hit_group group = mean_of_group(hits, label);
    if (group.size > best.size) best = group;
  }
  return best;
}

}  // namespace kob::face_features
