#include "training/face_recognition/quantisation.h"

#include <zlib.h>

#include <Eigen/QR>

#include "training/common/files.h"

namespace kob::training {

using namespace face_recognition;

namespace {

// What a similarity of 1 is in xᵀ M x and in the product of two features' values.
constexpr float norm_unit = 0x1p38f;
constexpr float product_unit = 0x1p19f;

int16_t to_int16(float value) {
  if (!(std::abs(value) <= INT16_MAX)) {
    throw std::runtime_error("a weight of " + std::to_string(value) + " exceeds 16 bits");
  }
  return static_cast<int16_t>(std::lround(value));
}

// The scale of each value of the sparse step: the least at which its columns of the two dense
// matrices fit into 16 bits with ease. A larger one would crowd its own weights.
vector units_of(const fitted_model& fitted) {
  constexpr float limit = 16000;
  const matrix squares = fitted.mixing.cwiseAbs2();
  const vector for_norm = (squares * fitted.weights.own * (norm_unit / limit)).cwiseSqrt();
  const vector for_feature =
      (squares * fitted.weights.cross * product_unit).cwiseSqrt() * (0x1p16f / limit);
  return for_norm.cwiseMax(for_feature);
}

void store_fitted_rows(const std::vector<row_group>& groups, const matrix& basis,
                       projection_model& model) {
  int row = 0;
  int entry = 0;
  for (const row_group& group : groups) {
    for (int i = 0; i < group.rows; ++i, ++row) {
      for (const int column : group.columns) {
        model.sparse_columns.at(entry) = static_cast<int16_t>(column);
        model.sparse_weights.at(entry++) = to_int16(basis(column, row));
      }
      model.row_offsets.at(row + 1) = entry;
    }
  }
}

// The similarity has no constant term, so the last row makes one. The mean of some samples is moved
// far along their flat direction, to which all other rows are blind, and this row sees little but
// that move. The samples are large ones in the inner face, which are never flat themselves.
void store_constant_row(float offset, projection_model& model) {
  constexpr int first_sample = 22;  // of a landmark: its large middle one, and then the next
  constexpr int weight = 20;
  int entry = model.row_offsets[fitted_rows];
  double constant = 0;
  // The count of entries is no multiple of a sample's values; the rest get no weight.
  for (int16_t column = 0; (sparse_entries - entry) % sample_values != 0; ++column) {
    model.sparse_columns[entry++] = column;
  }
  for (int n = 0; n < samples_in_a_row; ++n) {
    const int sample =
        (landmark_count - divide_rounding_up(samples_in_a_row, 2) + n / 2) * samples_per_landmark +
        first_sample + n % 2;
    for (int column = sample * sample_values; column < (sample + 1) * sample_values; ++column) {
      const int move = static_cast<int16_t>(flat_value - model.mean[column]) / 2;
      model.mean[column] = to_int16(model.mean[column] + move);
      model.sparse_columns.at(entry) = static_cast<int16_t>(column);
      model.sparse_weights.at(entry++) = move < 0 ? weight : -weight;
      constant += 1.0 * weight * std::abs(move) / sample_length;
    }
  }
  model.row_offsets.back() = entry;
  model.norm_matrix.back().back() = to_int16(offset / 2 * norm_unit / (constant * constant));
}

void store_norm_matrix(const matrix& mixing, const vector& own, projection_model& model) {
  const matrix quadratic = mixing * (-norm_unit * own).asDiagonal() * mixing.transpose();
  for (int r = 0; r < fitted_rows; ++r) {
    for (int c = 0; c <= r; ++c) {
      model.norm_matrix[r][c] = model.norm_matrix[c][r] = to_int16(quadratic(r, c));
    }
  }
}

// A rotation makes the factor of the cross term triangular and changes no product.
void store_feature_matrix(const matrix& mixing, const vector& cross, projection_model& model) {
  const matrix factor = (product_unit * cross).cwiseSqrt().asDiagonal() * mixing.transpose();
  const matrix triangle = factor.householderQr().matrixQR();
  for (int r = 0, entry = 0; r < triangle.rows(); entry += feature_size - r++) {
    for (int c = r; c < fitted_rows; ++c) {
      model.feature_matrix[entry + c - r] = to_int16(triangle(r, c) * 0x1p16f);
    }
  }
}

std::vector<uint8_t> deflated(std::span<const uint8_t> bytes) {
  uLongf size = compressBound(bytes.size());
  std::vector<uint8_t> stream(size);
  if (compress2(stream.data(), &size, bytes.data(), bytes.size(), Z_BEST_COMPRESSION) != Z_OK) {
    throw std::runtime_error("cannot compress a model");
  }
  stream.resize(size);
  return stream;
}

}  // namespace

std::unique_ptr<projection_model> quantise(const fitted_model& fitted) {
  auto model = std::make_unique<projection_model>();
  model->mean = fitted.mean;
  const vector units = units_of(fitted);
  store_fitted_rows(fitted.groups, fitted.basis * units.asDiagonal(), *model);
  store_constant_row(fitted.offset, *model);
  const matrix mixing = units.cwiseInverse().asDiagonal() * fitted.mixing;
  store_norm_matrix(mixing, fitted.weights.own, *model);
  store_feature_matrix(mixing, fitted.weights.cross, *model);
  return model;
}

void write_models(const projection_model& model, const reference_set& references,
                  const fs::path& folder) {
  const auto write = [&](const std::string& name, const auto& part) {
    write_file(folder / ("recognition_" + name + ".bin"), deflated(bytes_of(part)));
  };
  write("mean", model.mean);
  write("sparse_weights", model.sparse_weights);
  write("sparse_columns", model.sparse_columns);
  write("row_offsets", model.row_offsets);
  write("norm_matrix", model.norm_matrix);
  write("feature_matrix", model.feature_matrix);
  write_file(folder / "recognition_references.bin", bytes_of(references));
}

}  // namespace kob::training
