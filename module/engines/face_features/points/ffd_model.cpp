/*
 * Unpacks a stored cascade once and then judges windows with it. Features point into the stored
 * tables, or into a mirrored copy for the right side, and carry offsets computed for one working
 * image. A window must therefore come from an image of the same geometry.
 */
#include "module/engines/face_features/points/ffd_model.h"

#include <cstring>

#include "image/lbp.h"

namespace kob::face_features {
namespace {

constexpr int32_t threshold_kept = 819;  // Q10, from one pass to the next
// With 256 codes this is 12 + 256 + 4 = 272 bytes, so a stage of 10 features takes 2720 and its
// trailer.
constexpr size_t bytes_per_feature = sizeof(feature_record) + lbp_code_count + sizeof(int32_t);

template <typename T>
T read_at(const uint8_t* values, size_t index) {
  // The stored bytes need not be aligned for T, so the value is copied out.
  T value;
  std::memcpy(&value, values + index * sizeof(T), sizeof(T));
  return value;
}

struct stored_stage {
  stage_trailer trailer;
  const uint8_t* records;
  const int8_t* tables;
  const uint8_t* weights;
};

// A stage tells its size at its end, so a model is taken apart from the back.
stored_stage take_last_stage(std::span<const uint8_t>& stored) {
  const auto trailer = read_at<stage_trailer>(stored.last(sizeof(stage_trailer)).data(), 0);
  const size_t count = trailer.feature_count;
  // What stays in `stored` ends where this stage begins, so the records start at its new end.
  stored = stored.first(stored.size() - sizeof(stage_trailer) - count * bytes_per_feature);
  const uint8_t* records = stored.data() + stored.size();
  const uint8_t* tables = records + count * sizeof(feature_record);
  return {trailer, records, reinterpret_cast<const int8_t*>(tables),
          tables + count * lbp_code_count};
}

ffd_stage unpack(const stored_stage& stored, int window_width, side which,
                 const working_image& image, std::span<ffd_feature> features) {
  ffd_stage stage = {features, 0, stored.trailer.threshold};
  for (size_t i = 0; i < features.size(); ++i) {
    const auto record = read_at<feature_record>(stored.records, i);
    // In a window 24 wide, position 50 is (2, 2), and (21, 2) on the right.
    kob_point position = {record.position % window_width, record.position / window_width};
    if (which == side::right) position.x = window_width - 1 - position.x;
    features[i] = {stored.tables + i * lbp_code_count,
                   image.code_offset(record.map_index, position),
                   read_at<int32_t>(stored.weights, i)};
    stage.total_weight += features[i].weight;
  }
  return stage;
}

}  // namespace

int32_t ffd_stage::score(const uint8_t* window) const {
  int32_t sum = 0;
  for (const ffd_feature& f : features) sum += f.weight * f.votes[window[f.code_offset]];
  // Weights 3 and 1 with votes 1 and -1 give 2 * 1024 / 4 = 512. The weights must not add up to 0.
  return sum * 1024 / total_weight;
}

bool ffd_model::load(std::span<const uint8_t> stored, const point_layout& layout, side which,
                     const working_image& image) {
  layout_ = which == side::left ? layout : layout.mirrored();
  size_t stage_count = 0;
  size_t feature_count = 0;
  for (auto rest = stored; !rest.empty(); ++stage_count) {
    feature_count += take_last_stage(rest).trailer.feature_count;
  }
  // Stages keep spans into features_, so it gets its full size before the first stage is unpacked.
  if (!stages_.allocate(stage_count) || !features_.allocate(feature_count)) return false;

  while (!stored.empty()) {
    const stored_stage stage = take_last_stage(stored);
    const size_t count = stage.trailer.feature_count;
    // The walk runs from the back, and counting down puts stages and features in their stored
    // order.
    feature_count -= count;
    stages_[--stage_count] =
        unpack(stage, layout.window_width, which, image, {&features_[feature_count], count});
  }
  return which == side::left || mirror_tables();
}

bool ffd_model::mirror_tables() {
  if (!mirrored_tables_.allocate(features_.size() * lbp_code_count)) return false;
  int8_t* table = mirrored_tables_.data();
  for (ffd_feature& feature : features_) {
    // Mirroring also swaps the left and right neighbours within a code, so moving the feature is
    // not enough; its votes must change places too.
    mirror_lbp_table(feature.votes, table);
    feature.votes = table;
    table += lbp_code_count;
  }
  return true;
}

verdict ffd_model::judge(const uint8_t* window, int pass) const {
  verdict result = {static_cast<int>(stages_.size()), 0};
  for (const ffd_stage& stage : stages_) {
    int32_t threshold = stage.threshold;
    // A threshold of 1000 becomes 799 in pass 1 and 639 in pass 2. A score equal to it is
    // rejected.
    for (int p = 0; p < pass; ++p) threshold = (threshold * threshold_kept) >> 10;
    result.score = stage.score(window);
    if (result.score <= threshold) break;
    --result.stages_left;
  }
  return result;
}

}  // namespace kob::face_features
