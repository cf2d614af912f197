/*
 * Measures the colours of a window as a kernel-weighted histogram and moves the window toward a
 * model's colours. make_histogram() fits the window into the frame and refills the shared kernel
 * and histogram, unless it measured the same window last. find_next_location() turns that
 * histogram and the model into a weight per colour and averages pixel offsets under these weights,
 * and localize_target() repeats the step. begin_frame() has to come first for each new frame,
 * since it forgets the window measured last.
 */
#include "module/engines/object_tracking/mean_shift.h"

#include <cmath>

#include "core/failure.h"

namespace kob::object_tracking {
namespace {

constexpr int max_steps = 20;
// make_valid_rect() leaves no corner below 0, so this equals no fitted window and the next
// make_histogram() has to count afresh.
constexpr otrecti no_window = {-1, -1, 0, 0};

constexpr auto luma_bin = colour_histogram::luma_bin;
constexpr auto chroma_bin = colour_histogram::chroma_bin;

// In 2 × 2 blocks from the window's corner, so an odd last row or column is left out.
void make_histogram_i_nv12(const frame& img, const otrecti& box, const window_kernel& kernel,
                           colour_histogram& hist) {
  for (int i = 0; i + 1 < box.height; i += 2) {
    const window_kernel::row upper = kernel.row_at(i);
    const window_kernel::row lower = kernel.row_at(i + 1);
    const uint8_t* upper_luma = img.row(box.y + i) + box.x;
    const uint8_t* lower_luma = img.row(box.y + i + 1) + box.x;
    // The U, V pairs start at even columns. A window at column 7 takes the pair of column 6 for
    // its first block.
    const uint8_t* uv = img.chroma_row(box.y + i) + (box.x & ~1);
    const window_kernel::row& wider = upper.term < lower.term ? upper : lower;
    // The start is rounded down so that j always points at a U, and the end is capped so that j +
    // 1 stays inside: a width of 7 ends the loop at 6.
    for (int j = wider.begin & ~1, end = std::min(wider.end, box.width & ~1); j < end; j += 2) {
      float* bins = hist.luma_bins_of(uv[j], uv[j + 1]);
      bins[luma_bin(upper_luma[j])] += kernel.weight(upper, j);
      bins[luma_bin(upper_luma[j + 1])] += kernel.weight(upper, j + 1);
      bins[luma_bin(lower_luma[j])] += kernel.weight(lower, j);
      bins[luma_bin(lower_luma[j + 1])] += kernel.weight(lower, j + 1);
    }
  }
  hist.close([&](float count) { return count * (1 / kernel.sum()); });
}

struct pixel {
  uint8_t y, u, v;
};

// Column j of a window that starts at the pair which holds column x.
pixel yuy2_pixel(const uint8_t* row, int x, int j) {
  // Four bytes serve two pixels. For x = 5 and j = 3 the pair starts at byte 2 * (4 + 2) = 12, and
  // the luma is byte 14.
  const uint8_t* pair = row + 2 * ((x & ~1) + (j & ~1));
  return {pair[2 * (j & 1)], pair[1], pair[3]};
}

void make_histogram_i_yuy2(const frame& img, const otrecti& box, const window_kernel& kernel,
                           colour_histogram& hist) {
  for (int i = 0; i < box.height; ++i) {
    const window_kernel::row weights = kernel.row_at(i);
    const uint8_t* row = img.row(box.y + i);
    for (int j = weights.begin; j < weights.end; ++j) {
      const pixel p = yuy2_pixel(row, box.x, j);
      hist.luma_bins_of(p.u, p.v)[luma_bin(p.y)] += kernel.weight(weights, j);
    }
  }
  hist.close([&](float count) { return count / kernel.sum(); });
}

// The weighted mean of offsets.
class centroid {
 public:
  void add(int dx, int dy, float weight) {
    sum_.x += static_cast<float>(dx) * weight;
    sum_.y += static_cast<float>(dy) * weight;
    weight_ += weight;
  }

  vector2f mean() const {
    // Without any weight the shift is zero, which localize_target() takes for a window at rest.
    return weight_ == 0 ? vector2f{} : vector2f{sum_.x / weight_, sum_.y / weight_};
  }

 private:
  vector2f sum_;
  float weight_ = 0;
};

// In a step the kernel serves as a mask only.
vector2f find_next_location_nv12(const frame& img, const otrecti& box, const window_kernel& kernel,
                                 const float* weights) {
  centroid pull;
  for (int i = 0; i < box.height; ++i) {
    const window_kernel::row mask = kernel.row_at(i);
    const uint8_t* luma = img.row(box.y + i);
    const uint8_t* uv = img.chroma_row(box.y + i);
    for (int j = mask.begin; j < mask.end; ++j) {
      const int x = box.x + j;
      const unsigned bin = luma_bin(luma[x]) + chroma_bin(uv[x & ~1], uv[x | 1]);
      pull.add(j - box.width / 2, i - box.height / 2, weights[bin]);
    }
  }
  return pull.mean();
}

// Both pixels of a pair pull from the pair's first column.
vector2f find_next_location_yuy2(const frame& img, const otrecti& box, const window_kernel& kernel,
                                 const float* weights) {
  centroid pull;
  for (int i = 0; i < box.height; ++i) {
    const window_kernel::row mask = kernel.row_at(i);
    const uint8_t* row = img.row(box.y + i);
    for (int j = mask.begin; j < mask.end; ++j) {
      const pixel p = yuy2_pixel(row, box.x, j);
      const unsigned bin = luma_bin(p.y) + chroma_bin(p.u, p.v);
      pull.add((j & ~1) - box.width / 2, i - box.height / 2, weights[bin]);
    }
  }
  return pull.mean();
}

}  // namespace

kob_err mean_shift::begin_frame() {
  const char* log_function = image_.is_nv12() ? "make_histogram_i_nv12" : "make_histogram_i_yuy2";
  measured_ = no_window;
  // Reserved for the whole image, which no fitted window exceeds, so make_histogram() has no
  // failure to report.
  KOB_TRY(kernel_.reserve(image_.width(), image_.height()), "make_kernel(bb, kernel)");
  return kob_success;
}

const colour_histogram& mean_shift::make_histogram(const otrecti& window) {
  const otrecti box = image_.make_valid(window);
  // localize_target() profits from this when its window rests: the closing similarity() asks for
  // the window just measured.
  if (box == measured_) return candidate_;
  measured_ = box;
  kernel_.make_kernel(box.width, box.height);
  candidate_.clear();
  const frame& img = image_.covering(box);
  (img.is_nv12() ? make_histogram_i_nv12 : make_histogram_i_yuy2)(img, box, kernel_, candidate_);
  return candidate_;
}

vector2f mean_shift::find_next_location(const colour_histogram& model, const otrecti& window) {
  const colour_histogram& candidate = make_histogram(window);
  for (const uint16_t bin : candidate.occupied()) {
    // A colour with a share of 0.04 in the model and 0.01 in the window weighs 2; with the shares
    // swapped it weighs 0.5.
    weights_[bin] = std::sqrt(model[bin] / candidate[bin]);
  }
  const frame& img = image_.covering(measured_);
  const vector2f shift = (img.is_nv12() ? find_next_location_nv12 : find_next_location_yuy2)(
      img, measured_, kernel_, weights_.data());
  // Clearing just the bins that were set is enough. A leftover weight would let a later window's
  // pixels pull although their colour is not in its histogram, such as those of an odd last row.
  for (const uint16_t bin : candidate.occupied()) weights_[bin] = 0;
  return shift;
}

match mean_shift::localize_target(const colour_histogram& model, const otrectf& start) {
  otrectf box = start;
  for (int step = 0; step < max_steps; ++step) {
    const otrecti window = image_.make_valid(otrectf_to_otrecti(box));
    const vector2f shift = find_next_location(model, window);
    if (std::abs(shift.x) < 1 && std::abs(shift.y) < 1) {
      box = otrecti_to_otrectf(window);
      break;
    }
    const otrectf shifted = {box.x + shift.x, box.y + shift.y, box.width, box.height};
    box = image_.make_valid(shifted);
    // make_valid() changed the box, so it has met the frame's edge.
    if (box != shifted) break;
  }
  return {box, similarity(model, box)};
}

}  // namespace kob::object_tracking
