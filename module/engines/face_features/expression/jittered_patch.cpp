/*
 * Cuts a patch out of an image by aligning two points with the layout's anchors, then stores its
 * integral for every jitter. The image is warped once, with a border, and mirrored if asked before
 * anything is summed. The jitters then differ only in where they read the shared sums.
 */
#include "module/engines/face_features/expression/jittered_patch.h"

#include "image/warp.h"

namespace kob::face_features {
namespace {

// A jitter moves the warp by a whole pixel, so all of them are crops of one warp with this border.
constexpr int border = 1;
constexpr int max_surround = jittered_patch::max_side + 2 * border;

constexpr kob_point past_border(kob_point p) { return {p.x + border, p.y + border}; }

}  // namespace

void jittered_patch::cut(plane<const uint8_t> luma, const point_pair& points,
                         const patch_layout& layout, flip mirroring) {
  std::array<uint8_t, max_surround * max_surround> pixels;
  const plane<uint8_t> surround = {pixels.data(), layout.width + 2 * border,
                                   layout.height + 2 * border, max_surround};
  const point_pair anchors = {past_border(layout.anchors.first),
                              past_border(layout.anchors.second)};
  warp_by_2points_bilinear(luma, similarity(points, anchors), surround);
  if (mirroring == flip::horizontal) {
    for (int y = 0; y < surround.height; ++y) {
      std::reverse(surround.row(y), surround.row(y) + surround.width);
    }
  }
  integrate(surround);
}

void jittered_patch::integrate(plane<const uint8_t> surround) {
  std::array<std::array<uint16_t, max_surround + 1>, max_surround + 1> sums{};
  for (int y = 0; y < surround.height; ++y) {
    int row_sum = 0;
    for (int x = 0; x < surround.width; ++x) {
      row_sum += surround.at(x, y);
      // Large sums wrap at 65536, which cancels out when block sums are taken as differences. Row
      // 0 and column 0 stay zero.
      sums[y + 1][x + 1] = static_cast<uint16_t>(sums[y][x + 1] + row_sum);
    }
  }
  for (int y = 0; y <= surround.height - 2 * border; ++y) {
    for (int x = 0; x <= surround.width - 2 * border; ++x) {
      for (size_t j = 0; j < jitters.size(); ++j) {
        // A jitter of 1 in x reads one column further left, so the content moves right; offsets
        // must stay within the border. Values of all jitters for one position lie side by side,
        // ready to load as a vector.
        integral_[y * stride + x][j] = sums[y + border - jitters[j].y][x + border - jitters[j].x];
      }
    }
  }
}

}  // namespace kob::face_features
