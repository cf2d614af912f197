#pragma once

#include "module/engines/panorama/pano_image.h"
#include "module/gpk/handle.h"

namespace kob::panorama {

using surface_handle = gpk::handle<QdSurface2DUP>;

// An image in host memory, laid out so that the device can work on it where it lies.
class device_image {
 public:
  // Of gray, or of nv12 or nv21 at an even size. The pixels are unspecified.
  pano_status allocate(QdDevice& device, frame_size size, kob_image_format format);

  // Each surface must end before the image does.
  QdStatus create_surface(QdDevice& device, surface_handle& surface) const;
  QdStatus create_luma_surface(QdDevice& device, surface_handle& surface) const;

  const kob_image& operator*() const { return record_; }
  const kob_image* operator->() const { return &record_; }
  kob_image* get() { return &record_; }

 private:
  QdStatus create_surface(QdDevice& device, QdFormat format, surface_handle& surface) const;

  gpk::host_memory pixels_;
  kob_image record_{};
};

// An image that keeps a surface over it.
struct surface_pair {
  device_image image;
  surface_handle surface;

  pano_status create(QdDevice& device, frame_size size, kob_image_format format);
};

}  // namespace kob::panorama
