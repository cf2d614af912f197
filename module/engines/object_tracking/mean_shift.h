#pragma once

#include "kob/types.h"
#include "module/engines/object_tracking/colour_histogram.h"
#include "module/engines/object_tracking/scaled_frame.h"
#include "module/engines/object_tracking/window_kernel.h"

namespace kob::object_tracking {

struct match {
  otrectf box;
  float similarity = 0;
};

// Measures the colours of windows in a frame and moves windows toward a model's colours. A window
// that reaches past the frame is measured where make_valid_rect() would put it.
class mean_shift {
 public:
  explicit mean_shift(scaled_frame& image) : image_(image) {}

  // To be called whenever the image shows another frame; nothing else here can fail.
  kob_err begin_frame();

  const scaled_frame& image() const { return image_; }

  // Kernel-weighted and normalised; empty for a window under 2 pixels. Valid until the next call.
  const colour_histogram& make_histogram(const otrecti& window);
  const colour_histogram& make_histogram(const otrectf& window) {
    return make_histogram(otrectf_to_otrecti(window));
  }

  float similarity(const colour_histogram& model, const auto& window) {
    return get_bhattacharyya_coeff(model, make_histogram(window));
  }

  // One step: from the window's centre to the centre of the pixels that the model wants more of.
  vector2f find_next_location(const colour_histogram& model, const otrecti& window);

  // Steps until the window rests, or meets the edge of the frame.
  match localize_target(const colour_histogram& model, const otrectf& start);

 private:
  using bin_weights = std::array<float, colour_histogram::size>;

  scaled_frame& image_;
  window_kernel kernel_;
  colour_histogram candidate_;
  otrecti measured_;       // the window that `candidate_` and `kernel_` describe
  bin_weights weights_{};  // all 0 between steps
};

}  // namespace kob::object_tracking
