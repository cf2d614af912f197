#include "module/engines/face_detection/scan_memory.h"

#include <array>

namespace kob::face_detection {
namespace {

// Meets the candidates around the seeds of one row. It passes over those that the seed row above
// met, and over the one it last met to the right of a seed, but knows no other repeats.
class row_walk {
 public:
  row_walk(scan_memory& scan, int y) : scan_(scan), y_(y) {}

  void visit_seed(int seed_x) {
    for (int dy = -1; dy <= 1; ++dy) {
      int& last_right = last_right_[dy + 1];
      if (seed_x - 1 != last_right) meet(seed_x - 1, dy);
      meet(seed_x, dy);
      if (meet(seed_x + 1, dy)) last_right = seed_x + 1;
    }
  }

  bool ran_out_of_memory() const { return ran_out_of_memory_; }

 private:
  bool meet(int x, int dy) {
    const int y = y_ + dy;
    if (!scan_.candidates.contains(x, y)) return false;
    if (dy < 0 && scan_.met_from_above.contains(x, y)) return false;
    if (dy > 0) scan_.met_from_above.insert(x, y);
    if (scan_.hits.contains(x, y) && !scan_.ordered.push_back({x, y})) ran_out_of_memory_ = true;
    return true;
  }

  scan_memory& scan_;
  int y_;
  std::array<int, 3> last_right_ = {-1, -1, -1};  // above, in and below the row
  bool ran_out_of_memory_ = false;
};

}  // namespace

bool scan_memory::order_hits() {
  ordered.clear();
  if (hits.empty()) return true;
  if (!met_from_above.make_empty(hits.width(), hits.height())) return false;

  for (int row = 0; row < seeds.height(); ++row) {
    // Between two coarse rows, the seeds that the upper one led to come first.
    const int coarse_row = row - row % 2;
    row_walk walk(*this, 2 * row);
    for (const bool from_above : {true, false}) {
      seeds.for_each_in_row(row, [&](int column) {
        if (near_coarse.contains(column, coarse_row) == from_above) walk.visit_seed(2 * column);
      });
    }
    if (walk.ran_out_of_memory()) return false;
  }
  return true;
}

}  // namespace kob::face_detection
