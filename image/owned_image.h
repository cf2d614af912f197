#pragma once

#include <utility>

#include "kob/image.h"

namespace kob {

// An image record that destroys its buffer. The kob_image functions fill it through get().
class owned_image {
 public:
  owned_image() = default;
  owned_image(owned_image&& other) noexcept : image_(std::exchange(other.image_, {})) {}
  owned_image& operator=(owned_image&& other) noexcept {
    std::swap(image_, other.image_);
    return *this;
  }
  ~owned_image() { reset(); }

  void reset() { kob_image_destroy(&image_); }

  explicit operator bool() const { return image_.data != nullptr; }
  kob_image* get() { return &image_; }
  const kob_image* get() const { return &image_; }
  const kob_image& operator*() const { return image_; }
  const kob_image* operator->() const { return &image_; }

 private:
  kob_image image_{};
};

}  // namespace kob
