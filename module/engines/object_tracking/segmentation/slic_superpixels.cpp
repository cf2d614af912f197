#include "module/engines/object_tracking/segmentation/slic_superpixels.h"

#include "module/engines/object_tracking/segmentation/slic_workspace.h"

namespace kob::object_tracking {
namespace {

constexpr int min_side = 120;               // pixels
constexpr float superpixel_area = 24 * 24;  // pixels
constexpr double max_surplus = 1.6;         // superpixels found for each one requested
constexpr int splinters_per_cluster = 4;    // a piece that small is merged into a neighbour
constexpr float outlier_share = 0.7f;       // of a superpixel's squared deviations, in one point
constexpr int unlabelled = -1;

bool contains(plane<int> lattice, int x, int y) {
  return x >= 0 && y >= 0 && x < lattice.width && y < lattice.height;
}

// Labels the connected points of one cluster, and returns them. The queue has room for the lattice.
std::span<const kob_point> flood(plane<const int> clusters, plane<int> labels, kob_point start,
                                 int label, kob_point* queue) {
  const int cluster = clusters.at(start.x, start.y);
  size_t size = 0;
  const auto offer = [&](int x, int y) {
    if (!contains(labels, x, y) || labels.at(x, y) != unlabelled) return;
    if (clusters.at(x, y) != cluster) return;
    labels.at(x, y) = label;
    queue[size++] = {x, y};
  };
  offer(start.x, start.y);
  for (size_t next = 0; next < size; ++next) {
    const kob_point p = queue[next];
    offer(p.x - 1, p.y);
    offer(p.x + 1, p.y);
    offer(p.x, p.y - 1);
    offer(p.x, p.y + 1);
  }
  return {queue, size};
}

// The label below the point, else right of it, above or left of it. The first point has none, and
// gets the first label.
int adjacent_label(plane<int> labels, int x, int y) {
  for (const kob_point p : {kob_point{x, y + 1}, {x + 1, y}, {x, y - 1}, {x - 1, y}}) {
    if (contains(labels, p.x, p.y) && labels.at(p.x, p.y) != unlabelled) return labels.at(p.x, p.y);
  }
  return 0;
}

// Gives every connected piece of a cluster its own label, and returns the number of labels.
int label_pieces(const slic_workspace& workspace, plane<int> labels, kob_point* queue) {
  const int max_splinter = labels.width * labels.height / workspace.seeds() / splinters_per_cluster;
  int count = 0;
  fill_plane(labels, unlabelled);
  for_each_point(labels.bounds(), [&](int x, int y) {
    if (labels.at(x, y) != unlabelled) return;
    const int adjacent = adjacent_label(labels, x, y);
    const auto piece = flood(workspace.cluster_map(), labels, {x, y}, count, queue);
    if (std::ssize(piece) > max_splinter) {
      ++count;
    } else {
      for (const kob_point p : piece) labels.at(p.x, p.y) = adjacent;
    }
  });
  return std::max(count, 1);  // nothing but splinters make one superpixel
}

// The mean colour of each label, without a point that stands far out.
bool find_colours(plane<const luv> colours, plane<const int> labels, buffer<luv>& result) {
  struct statistics {
    colour_mean plain;
    float deviation = 0;
    colour_mean robust;
  };
  buffer<statistics> all;
  if (!all.allocate(result.size(), {})) return false;
  const auto for_each_colour = [&](auto visit) {
    for_each_point(labels.bounds(),
                   [&](int x, int y) { visit(all[labels.at(x, y)], colours.at(x, y)); });
  };
  for_each_colour([](statistics& s, const luv& colour) { s.plain.add(colour); });
  for_each_colour([](statistics& s, const luv& colour) {
    s.deviation += squared_distance(colour, s.plain.value());
  });
  for_each_colour([](statistics& s, const luv& colour) {
    if (squared_distance(colour, s.plain.value()) <= outlier_share * s.deviation) {
      s.robust.add(colour);
    }
  });
  std::ranges::transform(all, result.begin(), [](const statistics& s) { return s.robust.value(); });
  return true;
}

}  // namespace

segmentation_result slic_run(const frame& img, slic_superpixels& superpixels) {
  if (img.width < min_side || img.height < min_side) return segmentation_result::failed;
  const int requested = round_to_pixel(static_cast<float>(area_of(img.bounds())) / superpixel_area);
  const int across = img.width / lattice_step;
  const int down = img.height / lattice_step;
  slic_workspace workspace;
  buffer<kob_point> queue;
  if (!workspace.prepare(img, requested) || !superpixels.labels.allocate(across, down) ||
      !queue.allocate(across * down)) {
    return segmentation_result::no_memory;
  }

  workspace.iterate();
  const int count = label_pieces(workspace, superpixels.labels.view(), queue.data());
  if (count > round_to_pixel(max_surplus * requested)) return segmentation_result::failed;

  const bool has_memory =
      superpixels.colors.allocate(count) &&
      find_colours(workspace.colours(), superpixels.labels.view(), superpixels.colors);
  return has_memory ? segmentation_result::success : segmentation_result::no_memory;
}

}  // namespace kob::object_tracking
