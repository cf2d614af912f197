/*
 * Grows a region from the seed over a graph of superpixels. The image is first split into
 * superpixels, then every touching pair becomes a link weighted by colour distance. The sorted
 * links yield a threshold suited to the image's contrast, and the same links carry the region
 * outwards from the seed's superpixel. Finally the pixels of all marked superpixels are gathered
 * into moments, which give the box and the verdict on it.
 */
#include "module/engines/object_tracking/segmentation/seed_segmenter.h"

#include <cmath>
#include <limits>
#include <numeric>

#include "module/engines/object_tracking/segmentation/slic_superpixels.h"

namespace kob::object_tracking {
namespace {

constexpr int rings = 2;

// The colour distance that separates objects: a share of the image's sharpest contrasts, or a
// multiple of its usual least ones, within limits.
constexpr float sharpest_share = 0.01f;  // links for each superpixel
constexpr float sharpest_divisor = 10;
constexpr float nearest_multiple = 3;
constexpr float min_threshold = 5;
constexpr float max_threshold = 10;
constexpr float tolerance = 1.5f;  // thresholds from the seed's colour

// Two superpixels that touch, if only at a corner.
struct link {
  float distance;
  int p;
  int q;

  bool operator==(const link&) const = default;
};

float colour_distance(const slic_superpixels& superpixels, int p, int q) {
  return std::sqrt(squared_distance(superpixels.colors[p], superpixels.colors[q]));
}

// Each link once, the sharpest contrast first.
bool find_adjacency(const slic_superpixels& superpixels, growing_array<link>& links) {
  bool has_memory = true;
  const auto join = [&](int a, int b) {
    if (a == b || !has_memory) return;
    const link found = {colour_distance(superpixels, a, b), std::min(a, b), std::max(a, b)};
    // The same pair turns up again and again along a shared edge. Skipping immediate repeats keeps
    // the list short; the rest go after sorting.
    if (links.empty() || links[links.size() - 1] != found) has_memory = links.push_back(found);
  };
  const plane<const int> labels = superpixels.labels.view();
  for_each_point(labels.bounds(), [&](int x, int y) {
    // In the last column and row the clamp pairs a point with itself or repeats a link, and both
    // are dropped, so the border needs no special case.
    const int right = std::min(x + 1, labels.width - 1);
    const int below = std::min(y + 1, labels.height - 1);
    join(labels.at(x, y), labels.at(right, y));
    join(labels.at(x, y), labels.at(x, below));
    join(labels.at(x, y), labels.at(right, below));
    join(labels.at(right, y), labels.at(x, below));
  });
  // A pair has the same distance each time it is found, so equal links end up side by side, as
  // std::unique needs. find_threshold relies on the descending distances too.
  std::ranges::sort(links, {}, [](const link& l) { return std::tuple(-l.distance, l.p, l.q); });
  links.truncate(std::unique(links.begin(), links.end()) - links.begin());
  return has_memory;
}

// `nearest` is scratch, one value for each superpixel.
float find_threshold(std::span<const link> links, std::span<float> nearest) {
  // A lone superpixel has no links and keeps this huge value, but its sum of sharpest contrasts is
  // 0, so the threshold ends at the lower limit.
  std::ranges::fill(nearest, std::numeric_limits<float>::max());
  for (const link& l : links) nearest[l.p] = nearest[l.q] = l.distance;  // the least comes last
  const auto n = static_cast<float>(nearest.size());
  const float nearest_sum = std::accumulate(nearest.begin(), nearest.end(), 0.0f);

  // One link for every hundred superpixels, rounded, and at least one: 180 superpixels give 2.
  const size_t k = std::max(static_cast<int>(sharpest_share * n + 0.5f), 1);
  float sharpest_sum = 0;
  for (const link& l : links.first(std::min(k, links.size()))) sharpest_sum += l.distance;

  // If the sharpest links average 80 and the nearest neighbours 2, the candidates are 8 and 6. The
  // result is 6, and the caller then accepts colours up to 1.5 * 6 = 9 from the seed's.
  return std::clamp(std::min(sharpest_sum / static_cast<float>(k) / sharpest_divisor,
                             nearest_multiple * nearest_sum / n),
                    min_threshold, max_threshold);
}

// Marks the seed with 1, its ring with 2 and so on; the rest of `mask` stays 0.
void grow_region(const slic_superpixels& superpixels, std::span<const link> links, int seed,
                 float max_distance, std::span<int> mask) {
  mask[seed] = 1;
  for (int mark = 1; mark <= rings; ++mark) {
    const auto spread = [&](int from, int to) {
      // Only superpixels of the current ring spread, and those they reach get the next mark. The
      // order of the links therefore cannot carry the region further than one ring in a pass.
      if (mask[from] != mark || mask[to] != 0) return;
      // Compared with the seed, not with the neighbour it came from, so that a gradual change of
      // colour cannot lead the region away step by step.
      if (colour_distance(superpixels, seed, to) < max_distance) mask[to] = mark + 1;
    };
    for (const link& l : links) {
      spread(l.p, l.q);
      spread(l.q, l.p);
    }
  }
}

}  // namespace

segmentation_result seed_segmenter_run(const frame& img, kob_point seed, region_shape& region) {
  slic_superpixels superpixels;
  const segmentation_result result = slic_run(img, superpixels);
  if (result != segmentation_result::success) return result;

  growing_array<link> links;
  buffer<float> nearest;
  buffer<int> mask;
  if (!find_adjacency(superpixels, links) || !nearest.allocate(superpixels.count()) ||
      !mask.allocate(superpixels.count(), 0)) {
    return segmentation_result::no_memory;
  }
  grow_region(superpixels, links, superpixels.label_at(seed.x, seed.y),
              tolerance * find_threshold(links, nearest), mask);

  region_moments moments;
  for (int y = 0; y < img.height; ++y) {
    for (int x = 0; x < img.width; ++x) {
      // Full pixels are counted, not lattice points, so even a superpixel of one point adds the 2
      // × 2 block that shape() requires.
      if (mask[superpixels.label_at(x, y)] != 0) moments.add(x, y);
    }
  }
  region = moments.shape(img.width, img.height);
  return segmentation_result::success;
}

}  // namespace kob::object_tracking
