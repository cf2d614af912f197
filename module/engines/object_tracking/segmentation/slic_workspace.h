#pragma once

#include "module/engines/object_tracking/segmentation/lattice.h"

namespace kob::object_tracking {

// Simple linear iterative clustering: k-means over colour and position, in which each cluster looks
// only at the window around it, and only while its neighbourhood still changes.
class slic_workspace {
 public:
  // Lays a grid of about `requested` clusters over an image of even size. False when memory ran
  // out.
  [[nodiscard]] bool prepare(const frame& img, int requested);

  void iterate();

  int seeds() const { return grid_x_ * grid_y_; }
  plane<const luv> colours() const { return colours_.view(); }
  plane<const int> cluster_map() const { return cluster_map_.view(); }

 private:
  struct cluster {
    luv colour;
    vector2f centre;  // pixels
    bool is_alive = true;
    int changes = 0;  // points that it took in the last iteration
    int activity = INT32_MAX;
  };

  struct cluster_sums {
    colour_mean colour;
    vector2f position;
  };

  void place_clusters(const frame& img);
  int claim_points(int k);
  int changes_around(int k) const;
  void move_centres();

  int width_ = 0;  // pixels
  int height_ = 0;
  int grid_x_ = 0;
  int grid_y_ = 0;
  vector2f step_;
  buffer<cluster> clusters_;
  buffer<cluster_sums> sums_;
  plane_buffer<luv> colours_;
  plane_buffer<int> cluster_map_;
  plane_buffer<float> distances_;  // the least that each point has seen in any iteration
};

}  // namespace kob::object_tracking
