#pragma once

#include <array>

#include "module/engines/face_detection/diamond_search.h"

namespace kob::face_detection {

// Finds a small template of a face again in the next frame. It logs what goes wrong, and is then
// merely lost.
class block_matcher {
 public:
  static constexpr const char* log_class = "block_matcher";

  // Neither the image nor the region is empty.
  void update_block_template(plane<const uint8_t> gray_image, const kob_rect& block_region);

  // Searches from the middle of `roi`. Without a good match `out_rect` is left alone, and the
  // matcher is lost until its next template.
  void match(plane<const uint8_t> gray_image, const kob_rect& roi, kob_rect& out_rect);

  bool is_lost() const { return lost_; }

 private:
  plane<uint8_t> block() { return {block_image_.data(), BLOCK_SIZE, BLOCK_SIZE, BLOCK_SIZE}; }
  void sample_match_image(plane<const uint8_t> gray_image, const kob_rect& search_region);

  std::array<uint8_t, size_t{BLOCK_SIZE} * BLOCK_SIZE> block_image_{};
  plane_buffer<uint8_t> match_image_;  // the search region at the template's scale
  float scale_x_ = 1;
  float scale_y_ = 1;
  int32_t threshold_ = 0;  // a match differs by less
  bool has_template_ = false;
  bool lost_ = true;
};

}  // namespace kob::face_detection
