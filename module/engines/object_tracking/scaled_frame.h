#pragma once

#include "core/buffer.h"
#include "core/geometry.h"
#include "module/engines/object_tracking/frame.h"

namespace kob::object_tracking {

// A frame stretched to another size by nearest neighbour. Most of a frame is never looked at, so
// pixels are only sampled once somebody asks for them.
class scaled_frame {
 public:
  // Shows `source` as it is. Its pixels are borrowed until the next borrow() or resize().
  void borrow(const frame& source);

  // Shows `source` at an even size. False when memory ran out.
  [[nodiscard]] bool resize(const frame& source, int width, int height);

  bool is_nv12() const { return view_.is_nv12(); }
  int width() const { return view_.width; }
  int height() const { return view_.height; }

  // The frame, with at least the pixels of `area` in place. The area lies within the bounds.
  const frame& covering(const otrecti& area);
  const frame& whole() { return covering(view_.bounds()); }

  template <typename T>
  otrect<T> make_valid(const otrect<T>& r) const {
    return make_valid_rect(r, width(), height());
  }

 private:
  void sample(const kob_rect& area);

  frame source_;
  frame view_;
  kob_rect sampled_{};  // on even pixels
  buffer<uint8_t> bytes_;
};

}  // namespace kob::object_tracking
