/*
 * Slides the window of one pose's cascade over the code map of a pyramid level and lists the
 * windows that pass. Construction copies the pose's tables and lays the stages out as views into
 * lut_ and feature_pos_, so it has to succeed before run. Each run first rewrites the offsets
 * behind those views for the strides of its level, then scans coarse to fine, or at every corner
 * where the level is small. As the offsets are shared state, a classifier can serve only one level
 * at a time.
 */
#include "module/engines/face_detection/cascade_classifier.h"

#include "core/failure.h"
#include "module/engines/face_detection/pose.h"
#include "module/engines/face_detection/stage_kernels.h"

namespace kob::face_detection {
namespace {

constexpr int coarse_step = 4;  // pixels between the windows that are tried first

#define FROM_INIT_LUT(pose, turns) \
  "from this->init_lut_model(m_nLUT_" pose ", m_nFeatureSize_" pose ", " turns " % 4)"

// The failure context that names a pose's model.
const char* init_lut_context(int32_t rop_angle, int32_t rip_angle) {
  static constexpr const char* contexts[3][3] = {
      {FROM_INIT_LUT("ROP90LRIP00", "(rip_angle / 90)"),
       FROM_INIT_LUT("ROP90LRIP30R", "((rip_angle -30) / 90)"),
       FROM_INIT_LUT("ROP90LRIP30L", "((rip_angle + 30) / 90)")},
      {FROM_INIT_LUT("ROP00RIP00", "(rip_angle / 90)"),
       FROM_INIT_LUT("ROP00RIP30R", "((rip_angle - 30) / 90)"),
       FROM_INIT_LUT("ROP00RIP30L", "((rip_angle + 30) / 90)")},
      {FROM_INIT_LUT("ROP90RRIP00", "(rip_angle / 90)"),
       FROM_INIT_LUT("ROP90RRIP30R", "((rip_angle - 30) / 90)"),
       FROM_INIT_LUT("ROP90RRIP30L", "((rip_angle + 30) / 90)")}};
  // The third column is for 60 degrees past a quarter turn, seen as 30 short of the next: 150 % 90
  // / 30 is 2, and that model is turned (150 + 30) / 90 = 2 times.
  return contexts[rop_angle / rop_step + 1][rip_angle % quarter_turn / rip_step];
}

#undef FROM_INIT_LUT

// The part of a level's code map in which a window can have its top-left corner.
plane<const uint8_t> window_corners(const scaled_image& level) {
  // The stages read beyond the crop, up to the window's far edge, so it has to keep the map's
  // stride. A map exactly one window wide has a single column of corners.
  const plane<const uint8_t> map = level.mlbp();
  return map.cropped({0, 0, map.width - window_side + 1, map.height - window_side + 1});
}

}  // namespace

kob_err cascade_classifier::construct(int32_t rop_angle, int32_t rip_angle) {
  KOB_REQUIRE(rop_angle == -90 || rop_angle == 0 || rop_angle == 90);
  KOB_REQUIRE(rip_angle >= 0 && rip_angle < 360 && rip_angle % 30 == 0);
  return construct(model_of_pose(rop_angle, rip_angle), init_lut_context(rop_angle, rip_angle));
}

kob_err cascade_classifier::construct(const pose_model& model, const char* lut_context) {
  KOB_CHECK(init_lut_model(model), kob_err_nomem, lut_context);
  KOB_TRY(init_feature_position_buffer(model), "this->init_feature_position_buffer()");

  // Counts features, not bytes: each feature owns lbp_code_count bytes of lut_ but one offset. The
  // pointers are taken only now that both buffers have been allocated.
  int first = 0;
  for (size_t i = 0; i < stages_.size(); ++i) {
    stages_[i] = {model.shape.feature_sizes[i], model.shape.thresholds[i],
                  lut_.data() + first * lbp_code_count, feature_pos_.data() + first};
    first += stages_[i].size;
  }
  for (size_t i = 0; i < grid_stages_.size(); ++i) {
    grid_stages_[i] = stages_[i];
    grid_stages_[i].offsets += positions_.size();
  }
  return kob_success;
}

bool cascade_classifier::init_lut_model(const pose_model& model) {
  if (!lut_.allocate(model.shape.num_features() * lbp_code_count)) return false;
  model.copy_tables(lut_.data());
  return true;
}

kob_err cascade_classifier::init_feature_position_buffer(const pose_model& model) {
  const int num_features = model.shape.num_features();
  // Only the first two stages run on the grid, so only their features need a second offset.
  const int num_grid_features = model.shape.feature_sizes[0] + model.shape.feature_sizes[1];
  KOB_TRY_ALLOC(
      positions_.allocate(num_features) && feature_pos_.allocate(num_features + num_grid_features),
      "this->feature_pos_ = new int32_t[num_total_features]");
  for (int i = 0; i < num_features; ++i) positions_[i] = model.position(i);
  return kob_success;
}

void cascade_classifier::init_feature_positions(const scaled_image& level) {
  const int stride = level.mlbp().stride;
  // The end of the full map's offsets is where the grid's begin, as construct assumed when it
  // moved the pointers of grid_stages_.
  int32_t* grid_pos = std::transform(positions_.begin(), positions_.end(), feature_pos_.begin(),
                                     [=](const kob_point& at) { return at.y * stride + at.x; });

  const int half_stride = level.even_columns().stride;
  const int odd_offset = level.odd_columns_offset();
  // A grid window starts at an even x, so the feature's own x decides between the even and the odd
  // columns: x = 4 becomes 2, and x = 5 becomes 2 + odd_offset.
  std::transform(
      positions_.begin(), positions_.begin() + (feature_pos_.end() - grid_pos), grid_pos,
      [=](const kob_point& at) { return at.y * half_stride + at.x / 2 + at.x % 2 * odd_offset; });
}

kob_err cascade_classifier::run(const scaled_image& level, scan_memory& memory, hit_list& faces) {
  faces.clear();
  init_feature_positions(level);
  KOB_TRY(
      scan_feature_map_optimized(level, memory, faces),
      "this->scan_feature_map_optimized(feature_map, width, search_width, search_height, faces)");
  return kob_success;
}

// Stage 0 on a 4-pixel grid, stages 0 and 1 on a 2-pixel grid around what passed, and stages 1 to 4
// at every pixel around what passed those.
kob_err cascade_classifier::scan_feature_map_optimized(const scaled_image& level,
                                                       scan_memory& memory, hit_list& faces) const {
  const plane<const uint8_t> corners = window_corners(level);
  if (corners.width < coarse_step || corners.height < coarse_step) {
    return scan_feature_map_full(corners, memory.hits, faces);
  }

  plane<const uint8_t> grid = level.even_columns();
  // Doubling the stride skips the odd rows, so cells are two pixels apart both ways. Rounding up
  // keeps the last even corner: a width of 7 has corners 0, 2, 4 and 6, which make 4 cells.
  grid = {grid.data, divide_rounding_up(corners.width, 2), divide_rounding_up(corners.height, 2),
          2 * grid.stride};
  KOB_TRY_ALLOC(memory.near_coarse.make_even(grid.width, grid.height),
                "conf_map = new uint16_t[sw0]");
  keep_passing(std::span(grid_stages_).first(1), grid, memory.near_coarse);
  memory.near_coarse.add_neighbours();

  KOB_TRY_ALLOC(memory.seeds.make_copy(memory.near_coarse), "can0_x = new uint16_t[can0_buf_size]");
  // Stage 0 runs again because the neighbours just added, two pixels from a coarse window, have
  // not been through it.
  keep_passing(grid_stages_, grid, memory.seeds);

  // From here on coordinates are pixels: cell (3, 5) becomes corner (6, 10).
  KOB_TRY_ALLOC(memory.candidates.make_doubled(memory.seeds, corners.width, corners.height),
                "cans_x = new uint16_t[cans_buf_size]");
  memory.candidates.add_neighbours();
  // On the full map the offsets must be those of stages_. Stage 0 is left out, so the neighbours
  // added here are judged by the later stages alone.
  keep_passing(std::span(stages_).subspan(1, 1), corners, memory.candidates);

  KOB_TRY_ALLOC(memory.hits.make_copy(memory.candidates), "cans_y = new uint16_t[cans_buf_size]");
  keep_passing(std::span(stages_).subspan(2), corners, memory.hits);

  KOB_TRY_ALLOC(memory.order_hits(),
                "add_candidate(x, y, cans_x, cans_y, num_cans, cans_buf_size)");
  for (const kob_point& at : memory.ordered) KOB_PASS(add_face(corners, at, faces));
  return kob_success;
}

kob_err cascade_classifier::scan_feature_map_full(plane<const uint8_t> corners, window_set& windows,
                                                  hit_list& faces) const {
  KOB_TRY_ALLOC(windows.make_full(corners.width, corners.height),
                "cans_x = new uint16_t[cans_buf_size]");
  keep_passing(stages_, corners, windows);
  for (int y = 0; y < corners.height; ++y) {
    for (int x = 0; x < corners.width; ++x) {
      if (windows.contains(x, y)) KOB_PASS(add_face(corners, {x, y}, faces));
    }
  }
  return kob_success;
}

kob_err cascade_classifier::add_face(plane<const uint8_t> corners, const kob_point& at,
                                     hit_list& faces) const {
  const stage& last = stages_.back();
  // Multiplied before dividing, to keep the precision: a sum of 300 under a threshold of 400
  // scores 300 * 1024 / 400 = 768. The threshold must not be zero.
  const int32_t score = last.sum_at(&corners.at(at.x, at.y)) * worst_score / last.threshold;
  KOB_TRY_ALLOC(faces.push_back({at.x, at.y, score}), "faces.push_back(face)");
  return kob_success;
}

}  // namespace kob::face_detection
