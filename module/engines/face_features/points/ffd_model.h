#pragma once

#include <span>

#include "module/engines/face_features/points/working_image.h"

namespace kob::face_features {

// A stored model is its stages one after the other. A stage is a record for each feature, a table
// of 256 int8 votes for each, an int32 weight for each, and a trailer.
struct feature_record {
  int32_t position;  // y × window width + x
  int32_t reserved;
  int32_t map_index;
};

struct stage_trailer {
  int32_t feature_count;
  int32_t threshold;  // Q10
};

struct ffd_feature {
  const int8_t* votes;  // by code
  int32_t code_offset;
  int32_t weight;
};

struct ffd_stage {
  std::span<const ffd_feature> features;
  int32_t total_weight;
  int32_t threshold;  // Q10

  // The weighted share of the votes for a window, in Q10.
  int32_t score(const uint8_t* window) const;
};

// How far a window got through a cascade.
struct verdict {
  int stages_left;  // counting the one that rejected it; 0 for a hit
  int32_t score;    // of the last stage that saw it
};

enum class side { left, right };

// A boosted cascade that accepts the windows around one facial point.
class ffd_model {
 public:
  // `stored` is a model of the point on the left, with that point's layout; it is mirrored for the
  // right. It must outlive this model. False when memory ran out.
  [[nodiscard]] bool load(std::span<const uint8_t> stored, const point_layout& layout, side which,
                          const working_image& image);

  const point_layout& layout() const { return layout_; }

  // Each pass after pass 0 lowers every threshold by a fifth.
  verdict judge(const uint8_t* window, int pass) const;

 private:
  [[nodiscard]] bool mirror_tables();

  point_layout layout_{};
  buffer<ffd_stage> stages_;
  buffer<ffd_feature> features_;
  buffer<int8_t> mirrored_tables_;
};

}  // namespace kob::face_features
