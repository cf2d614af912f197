/*
 * Allocates host memory in the row layout that the device asks for and lays device surfaces over
 * it, so that host code and kernels share the same pixels. Allocation fills the record from which
 * each surface takes its address and size, so it has to succeed first.
 */
#include "module/engines/panorama/gpu/device_image.h"

#include "core/failure.h"
#include "module/engines/panorama/gpu/failure_lines.h"

namespace kob::panorama {
namespace {

// The order within a chroma pair is nothing to the kernels.
QdFormat surface_format(kob_image_format format) {
  return is_semi_planar(format) ? QD_FORMAT_NV12 : QD_FORMAT_A8;
}

}  // namespace

pano_status device_image::allocate(QdDevice& device, frame_size size, kob_image_format format) {
  uint32_t pitch = 0;
  uint32_t bytes = 0;
  KOB_PASS(
      device.QuerySurfaceLayout(size.width, size.height, surface_format(format), pitch, bytes));
  if (!pixels_.allocate(bytes)) return status::no_memory;
  // The stride is the device's pitch, which need not equal the width, so host code has to step
  // from row to row by it.
  record_ = {pixels_.data(), static_cast<int32_t>(bytes), size.width, size.height,
             format,         static_cast<int32_t>(pitch), 0};
  return status::ok;
}

QdStatus device_image::create_surface(QdDevice& device, surface_handle& surface) const {
  return create_surface(device, surface_format(record_.format), surface);
}

QdStatus device_image::create_luma_surface(QdDevice& device, surface_handle& surface) const {
  // Counts one byte per pixel over the image's height, so the chroma rows of a semi-planar image
  // stay outside.
  return create_surface(device, QD_FORMAT_A8, surface);
}

QdStatus device_image::create_surface(QdDevice& device, QdFormat format,
                                      surface_handle& surface) const {
  return device.CreateSurface2DUP(record_.width, record_.height, format, record_.data,
                                  surface.from(device));
}

pano_status surface_pair::create(QdDevice& device, frame_size size, kob_image_format format) {
  KOB_PASS(image.allocate(device, size, format));
  return logged(image.create_surface(device, surface),
                "QD CreateSurface2D(_panoCreateMemSurfacePair) error - %d\n");
}

}  // namespace kob::panorama
