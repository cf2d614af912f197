/*
 * Lays a path through the face's samples, cuts it into overlapping windows that become row groups,
 * and fits weights for each window in turn. The groups' order fixes which basis columns each one
 * fills, so the fit must get them as they were built. It works on a running residual that the
 * groups share, which makes each group's result depend on the others' latest ones.
 */
#include "training/face_recognition/sparse_basis.h"

#include <numeric>

#include "module/engines/face_recognition/landmarks/landmark_model.h"

namespace kob::training {

using namespace face_recognition;

namespace {

// The samples along a path that winds down over one half of the face, the other folded onto it.
std::vector<int> samples_by_region() {
  constexpr int bands = 5;
  const face_shape mean =
      fld_place_mean_shape({0, 84, FACE_ALIGN_WIDTH, 178}, built_in_landmark_model().mean_shape);
  const auto centre = [&](int sample) {
    return rect_centre(
        sample_patch(mean[sample / samples_per_landmark], sample % samples_per_landmark));
  };
  std::vector<int> order(sample_count);
  std::iota(order.begin(), order.end(), 0);
  std::ranges::stable_sort(order, {}, [&](int sample) { return centre(sample).y; });
  for (int band = 0; band < bands; ++band) {
    std::ranges::stable_sort(
        order.begin() + band * sample_count / bands,
        order.begin() + (band + 1) * sample_count / bands, {}, [&](int sample) {
          // Even bands run outward from the middle and odd ones back inward, so the path has no
          // jump between bands. The absolute value puts mirrored samples side by side.
          return std::abs(centre(sample).x - FACE_ALIGN_WIDTH / 2) * (is_even(band) ? 1 : -1);
        });
  }
  return order;
}

// Part `i` of `total` things that are dealt out evenly into `parts`.
int even_share(int total, int i, int parts) { return total * (i + 1) / parts - total * i / parts; }

}  // namespace

std::vector<row_group> group_rows() {
  constexpr int longer_rows = sparse_entries / sample_values % feature_size;  // one sample more
  constexpr int count = divide_rounding_up(sample_count, samples_in_a_row);
  constexpr int longer_groups = count * longer_rows / feature_size;

  const std::vector<int> order = samples_by_region();
  std::vector<row_group> groups(count);
  for (int g = 0; g < count; ++g) {
    const bool is_longer = g < longer_groups;
    groups[g].rows =
        is_longer ? even_share(longer_rows, g, longer_groups)
                  : even_share(fitted_rows - longer_rows, g - longer_groups, count - longer_groups);
    // Starts are spread so that the last window ends at the last sample. As `count` is rounded up,
    // the windows overlap or touch and skip no sample. The last group is never a longer one, which
    // would run past the end.
    const auto first = order.begin() + g * (sample_count - samples_in_a_row) / (count - 1);
    for (const int sample : std::span(first, samples_in_a_row + is_longer)) {
      for (int i = 0; i < sample_values; ++i) {
        groups[g].columns.push_back(sample * sample_values + i);
      }
    }
    std::ranges::sort(groups[g].columns);
  }
  return groups;
}

// Group after group, a regression of reduced rank on what the other groups leave unexplained.
matrix fit_sparse_basis(const std::vector<row_group>& groups, const matrix& targets,
                        const matrix& covariance) {
  constexpr int sweeps = 6;
  std::vector<matrix> shares;
  for (const row_group& group : groups) {
    shares.emplace_back(matrix::Zero(group.columns.size(), targets.cols()));
  }
  matrix basis = matrix::Zero(descriptor_size, fitted_rows);
  // Between groups this equals `targets` minus all the shares, each on its own columns.
  matrix missing = targets;
  for (int sweep = 0; sweep < sweeps; ++sweep) {
    for (int g = 0, row = 0; const auto& [columns, rows] : groups) {
      // The group's old share goes back first, so that it is refitted and not merely corrected.
      missing(columns, Eigen::all) += shares[g];
      matrix factor = covariance(columns, columns);
      factorize(factor);
      auto lower = factor.triangularView<Eigen::Lower>();
      // All covariance rows take part, as what is missing on other columns also correlates with
      // these.
      const matrix wanted =
          lower.solve(matrix(covariance(Eigen::all, columns)).transpose() * missing);
      const matrix axes = largest_eigenvectors(wanted * wanted.transpose(), rows).vectors;
      // Undoing the factor gives the group's outputs unit variance and no correlation with each
      // other.
      const matrix weights = lower.transpose().solve(axes);
      basis(columns, Eigen::seqN(row, rows)) = weights;
      shares[g] = weights * (axes.transpose() * wanted);
      missing(columns, Eigen::all) -= shares[g++];
      row += rows;
    }
  }
  return basis;
}

}  // namespace kob::training
