/*
 * Scores windows by table lookup, sets the cuts of stages, and turns a cascade into the library's
 * bytes or into a checkpoint and back. `stored` rounds the weights to bytes for scanning, while a
 * checkpoint keeps the exact floats so that training can go on. Neither output holds counts, so a
 * reader needs the same shape.
 */
#include "training/face_detection/cascade.h"

#include "training/common/files.h"

namespace kob::training {
namespace {

// The library adds up penalties: how far each weight falls short of the best of its table. They
// are scaled as finely as a byte allows, and an offset makes up what the threshold then lacks.
void append_tables(const trained_stage& stage, int threshold, std::vector<uint8_t>& bytes) {
  const auto count = static_cast<double>(stage.features.size());
  double penalty_at_cut = -stage.cut;
  double widest = 0;
  for (const feature& f : stage.features) {
    const auto [least, best] = std::ranges::minmax(f.weights);
    penalty_at_cut += best;
    widest = std::max<double>(widest, best - least);
  }
  // The first bound keeps the offset from falling below 0, the second keeps the largest byte
  // within 255. With threshold 100, two features, a penalty of 4 at the cut and a widest table of
  // 12, they are 25 and 410 / 20 = 20.5. The offset is then (100 - 82) / 2 = 9, and the largest
  // byte 9 + 246 = 255.
  const double scale = std::min(threshold / penalty_at_cut,
                                (255 * count - threshold) / (widest * count - penalty_at_cut));
  const double offset = (threshold - scale * penalty_at_cut) / count;
  for (const feature& f : stage.features) {
    const float best = std::ranges::max(f.weights);
    for (const float weight : f.weights) {
      bytes.push_back(cv::saturate_cast<uint8_t>(offset + scale * (best - weight)));
    }
  }
}

template <typename T>
void take_record(T& value, std::span<const uint8_t>& bytes) {
  if (bytes.size() < sizeof value) throw std::runtime_error("a checkpoint is cut short");
  std::memcpy(&value, bytes.data(), sizeof value);
  bytes = bytes.subspan(sizeof value);
}

}  // namespace

float trained_stage::sum(const window_codes& window) const {
  float total = 0;
  for (const feature& f : features) total += f.weights[window[f.place]];
  return total;
}

void trained_stage::keep(double share, std::span<const window_codes> windows) {
  std::vector<float> sums;
  for (const window_codes& window : windows) sums.push_back(sum(window));
  std::ranges::sort(sums);
  // Of 8 windows with a share of 0.75, index 2 is taken and the upper 6 pass, plus any ties below.
  // Needs at least one window and a share above 0.
  cut = sums[static_cast<size_t>((1 - share) * static_cast<double>(sums.size()))];
}

bool cascade::passes(const window_codes& window) const {
  return std::ranges::all_of(stages, [&](const trained_stage& s) { return s.passes(window); });
}

cascade_shape cascade::shape_so_far() const {
  cascade_shape partial = shape;
  std::fill(partial.feature_sizes.begin() + stages.size(), partial.feature_sizes.end(), 0);
  return partial;
}

std::vector<uint8_t> cascade::stored() const {
  std::vector<uint8_t> columns;
  std::vector<uint8_t> rows;
  for (const trained_stage& stage : stages) {
    for (const feature& f : stage.features) {
      // Place 30 is column 2 + 2 = 4 and row 2 + 1 = 3.
      columns.push_back(first_place + f.place % places_per_side);
      rows.push_back(first_place + f.place / places_per_side);
    }
  }
  std::vector<uint8_t> bytes = std::move(columns);
  bytes.insert(bytes.end(), rows.begin(), rows.end());
  for (size_t i = 0; i < stages.size(); ++i) append_tables(stages[i], shape.thresholds[i], bytes);
  return bytes;
}

void cascade::save_checkpoint(const fs::path& path) const {
  std::vector<uint8_t> bytes;
  for (const trained_stage& stage : stages) {
    append_record(stage.cut, bytes);
    for (const feature& f : stage.features) append_record(f, bytes);
  }
  write_file(path, bytes);
}

void cascade::resume(const fs::path& path) {
  if (!fs::exists(path)) return;
  const std::vector<uint8_t> file = read_file(path);
  for (std::span<const uint8_t> bytes = file; !bytes.empty();) {
    // The stages read so far pick the next feature count, so the model must start without stages.
    trained_stage stage{std::vector<feature>(shape.feature_sizes.at(stages.size()))};
    take_record(stage.cut, bytes);
    for (feature& f : stage.features) take_record(f, bytes);
    stages.push_back(std::move(stage));
  }
}

}  // namespace kob::training
