/*
 * Clusters the lattice points by colour and position, starting from a regular grid of centres.
 * Each iteration lets the active clusters claim points, then measures how much changed around each
 * cluster, and only then moves the centres to the means of their points. The map of owners and the
 * least distances persist between iterations, so later claims compete with all earlier ones.
 * prepare() must succeed before iterate() runs; the cluster map then holds the result, in which a
 * cluster need not be connected.
 */
#include "module/engines/object_tracking/segmentation/slic_workspace.h"

#include <cmath>
#include <limits>

namespace kob::object_tracking {
namespace {

constexpr float compactness = 30;  // the colour distance that weighs as much as one grid step
constexpr int max_iterations = 10;
constexpr double min_active_share = 0.09;   // of a cluster's points, changing around it
constexpr double min_changed_share = 0.01;  // of all points, to go on

// Averages nine samples, so that one odd pixel does not decide a cluster's first colour. Nothing
// is clamped here: the centre must lie more than a lattice step inside the image, which half a
// grid step provides.
luv colour_around(const frame& img, vector2f centre) {
  colour_mean mean;
  for (const int dy : {-lattice_step, 0, lattice_step}) {
    for (const int dx : {-lattice_step, 0, lattice_step}) {
      mean.add(colour_at(img, round_to_pixel(centre.x) + dx, round_to_pixel(centre.y) + dy));
    }
  }
  return mean.value();
}

}  // namespace

bool slic_workspace::prepare(const frame& img, int requested) {
  width_ = img.width;
  height_ = img.height;
  const auto k = static_cast<float>(requested);
  // Chosen to keep the cells nearly square. For 320 × 240 and 133 requested clusters, rows is
  // about 9.99, which gives a grid of 13 × 10 and steps of 24.6 and 24 pixels.
  const float rows = std::sqrt(k * static_cast<float>(height_) / static_cast<float>(width_));
  grid_x_ = static_cast<int>(k / rows);
  grid_y_ = round_to_pixel(rows);
  step_ = {static_cast<float>(width_) / static_cast<float>(grid_x_),
           static_cast<float>(height_) / static_cast<float>(grid_y_)};

  const int across = width_ / lattice_step;
  const int down = height_ / lattice_step;
  if (!clusters_.allocate(seeds()) || !sums_.allocate(seeds()) ||
      !colours_.allocate(across, down) || !cluster_map_.allocate(across, down) ||
      !distances_.allocate(across, down)) {
    return false;
  }
  const plane<luv> colours = colours_.view();
  for_each_point(colours.bounds(), [&](int x, int y) {
    colours.at(x, y) = colour_at(img, x * lattice_step, y * lattice_step);
  });
  // Every point needs a valid owner, because move_centres() uses it as an index. With the greatest
  // distance beside it, the first cluster to look at a point can take it.
  fill_plane(cluster_map_.view(), 0);
  fill_plane(distances_.view(), std::numeric_limits<float>::max());
  place_clusters(img);
  return true;
}

void slic_workspace::place_clusters(const frame& img) {
  for (int j = 0; j < grid_y_; ++j) {
    for (int i = 0; i < grid_x_; ++i) {
      const vector2f centre = {(static_cast<float>(i) + 0.5f) * step_.x,
                               (static_cast<float>(j) + 0.5f) * step_.y};
      clusters_[j * grid_x_ + i] = {colour_around(img, centre), centre};
    }
  }
}

void slic_workspace::iterate() {
  // The share is taken of the cell's pixels and then converted to lattice points: steps of 24.6
  // and 24 pixels give 54 pixels, and so 13 points.
  const int min_activity = static_cast<int>(std::ceil(min_active_share * step_.x * step_.y)) /
                           (lattice_step * lattice_step);
  const auto min_changes =
      static_cast<int>(min_changed_share * colours_.width() * colours_.height());
  for (int iteration = 0; iteration < max_iterations; ++iteration) {
    int total = 0;
    for (int k = 0; k < seeds(); ++k) {
      cluster& c = clusters_[k];
      // The activity starts at INT32_MAX, so all clusters take part in the first iteration. A
      // cluster that sits out reports 0 changes, yet changes among its neighbours can bring it
      // back.
      c.changes = c.is_alive && c.activity >= min_activity ? claim_points(k) : 0;
      total += c.changes;
    }
    if (total < min_changes) return;
    // A separate pass, since each sum needs the final changes of clusters on both sides of k.
    for (int k = 0; k < seeds(); ++k) clusters_[k].activity = changes_around(k);
    move_centres();
  }
}

// Gives cluster k the points that no cluster has been as near to. Returns how many were another's.
int slic_workspace::claim_points(int k) {
  const cluster c = clusters_[k];
  // Scales squared pixels to squared colour units. With steps of 24 the weight is 900 / 576, so a
  // point 24 pixels away adds 900, as much as a colour distance of 30.
  const float spatial_weight = compactness * compactness / (step_.x * step_.y);
  const auto bound = [](float position, int limit) {
    return std::clamp(round_to_pixel(position), 0, limit) / lattice_step;
  };
  const kob_rect window = {
      bound(c.centre.x - step_.x, width_), bound(c.centre.y - step_.y, height_),
      bound(c.centre.x + step_.x, width_), bound(c.centre.y + step_.y, height_)};
  int changes = 0;
  for (int y = window.top; y < window.bottom; ++y) {
    const luv* colours = colours_.view().row(y);
    float* distances = distances_.view().row(y);
    int* owners = cluster_map_.view().row(y);
    const float dy = static_cast<float>(y * lattice_step) - c.centre.y;
    for (int x = window.left; x < window.right; ++x) {
      const float dx = static_cast<float>(x * lattice_step) - c.centre.x;
      const float distance =
          (dx * dx + dy * dy) * spatial_weight + squared_distance(colours[x], c.colour);
      // On a tie the earlier owner keeps the point.
      if (distance >= distances[x]) continue;
      distances[x] = distance;
      // A point that k already owned gets its lower distance but does not count as a change.
      if (std::exchange(owners[x], k) != k) ++changes;
    }
  }
  return changes;
}

// Sums the 3 × 3 cells around k, itself included and cut off at the grid's border. Neighbours are
// those of the starting grid, wherever the centres have moved since.
int slic_workspace::changes_around(int k) const {
  const int column = k % grid_x_;
  const int row = k / grid_x_;
  int changes = 0;
  for (int j = std::max(row - 1, 0); j < std::min(row + 2, grid_y_); ++j) {
    for (int i = std::max(column - 1, 0); i < std::min(column + 2, grid_x_); ++i) {
      changes += clusters_[j * grid_x_ + i].changes;
    }
  }
  return changes;
}

void slic_workspace::move_centres() {
  sums_.fill({});
  for_each_point(colours().bounds(), [&](int x, int y) {
    cluster_sums& sums = sums_[cluster_map().at(x, y)];
    sums.colour.add(colours().at(x, y));
    sums.position.x += static_cast<float>(x * lattice_step);
    sums.position.y += static_cast<float>(y * lattice_step);
  });
  for (int k = 0; k < seeds(); ++k) {
    const auto points = static_cast<float>(sums_[k].colour.count());
    // A cluster without points has no mean to move to. It also stops claiming, and as points are
    // gained in no other way, it stays out for good.
    clusters_[k].is_alive = points > 0;
    if (!clusters_[k].is_alive) continue;
    clusters_[k].colour = sums_[k].colour.value();
    clusters_[k].centre = {sums_[k].position.x / points, sums_[k].position.y / points};
  }
}

}  // namespace kob::object_tracking
