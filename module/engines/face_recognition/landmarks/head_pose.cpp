#include "module/engines/face_recognition/landmarks/head_pose.h"

#include <bit>

#include "module/engines/face_recognition/landmarks/landmark_model.h"

namespace kob::face_recognition {
namespace {

constexpr int unknowns = 6;

// The coefficients of the unknowns, and then the right-hand side.
using equation = std::array<double, unknowns + 1>;

// A third of the image's height spans 6 degrees: 1 / (6 tan 3°) heights.
constexpr double focal_length_per_row = 3.1801894;

class least_squares {
 public:
  void add(const equation& row) {
    for (int i = 0; i < unknowns; ++i) {
      for (size_t j = 0; j < row.size(); ++j) normal_[i][j] += row[i] * row[j];
    }
  }

  // By elimination; normal equations need no pivoting. Zeros when they are singular.
  std::array<float, unknowns> solve() const {
    constexpr double least_pivot = 1e-12;  // of the diagonal element that it started as
    auto rows = normal_;
    for (int i = 0; i < unknowns; ++i) {
      const double pivot = rows[i][i];
      if (!(pivot > least_pivot * normal_[i][i])) return {};
      for (double& value : rows[i]) value /= pivot;
      for (int other = 0; other < unknowns; ++other) {
        const double factor = other == i ? 0 : rows[other][i];
        for (int j = i; j <= unknowns; ++j) rows[other][j] -= factor * rows[i][j];
      }
    }
    std::array<float, unknowns> solution;
    for (int i = 0; i < unknowns; ++i) solution[i] = static_cast<float>(rows[i].back());
    return solution;
  }

 private:
  std::array<equation, unknowns> normal_{};
};

}  // namespace

head_pose fld_estimate_head_pose(const face_shape& shape, int width, int height) {
  const double f = focal_length_per_row * height;
  const point centre = to_point({width / 2, height / 2});
  least_squares system;
  for (int i = 0; i < landmark_count; ++i) {
    if (shape[i].x < 0) continue;
    // The projection u z' = f x', v z' = f y' of the moved point, linear in small rotations.
    const auto [x, y, z] = built_in_face_model_3d()[model_point_of[i]];
    const auto [u, v] = shape[i] - centre;
    system.add({y * u, -x * u - f * z, f * y, -f, 0, u, f * x - u * z});
    system.add({y * v + f * z, -x * v, -f * x, 0, -f, v, f * y - v * z});
  }
  return std::bit_cast<head_pose>(system.solve());
}

}  // namespace kob::face_recognition
