/*
 * Builds host buffers with either compact rows or the pitch and size that the device asks for a
 * surface. The ensure functions set the dimensions first, and the build functions read them back
 * from the buffer. A failed build resets the whole buffer, so dimensions are not left behind
 * without memory.
 */
#include "module/engines/skin_smoothing/gpu/host_buffers.h"

#include "core/arithmetic.h"

namespace kob::skin_smoothing {
namespace {

bool allocate_surface(QdDevice& device, int width, int height, QdFormat format, auto& buffer) {
  uint32_t pitch = 0;
  uint32_t size = 0;
  if (device.QuerySurfaceLayout(width, height, format, pitch, size) != QD_SUCCESS) return false;
  buffer.pitch = static_cast<int>(pitch);
  return buffer.data.allocate(size, 0);
}

bool allocate_rows(int pitch, uint64_t rows, auto& buffer) {
  buffer.pitch = pitch;
  return buffer.data.allocate(rows * pitch, 0);
}

bool nv12_buffer_build(nv12_buffer_t& frame, QdDevice* device) {
  if (frame.width <= 0 || frame.height <= 0) return false;
  if (device) return allocate_surface(*device, frame.width, frame.height, QD_FORMAT_NV12, frame);
  // The pitch is even because chroma rows hold two-byte pairs. A 5x3 frame gets a pitch of 6 and 3
  // + 2 = 5 rows, so 30 bytes. The sum is taken in 64 bits so that a great height cannot overflow.
  return allocate_rows(round_up(frame.width, 2), int64_t{frame.height} + frame.half_height(),
                       frame);
}

bool packed_buffer_build(packed_buffer_t& image, QdDevice* device) {
  if (image.rows <= 0 || image.cols <= 0) return false;
  // A device sees an RGB image as a surface of single bytes, three times as wide as the image.
  const int row_bytes = image.cols * image.channels;
  const QdFormat format = image.channels == map_channels ? QD_FORMAT_A8 : QD_FORMAT_BYTES;
  if (device) return allocate_surface(*device, row_bytes, image.rows, format, image);
  return allocate_rows(row_bytes, image.rows, image);
}

}  // namespace

bool nv12_buffer_ensure(nv12_buffer_t& frame, int width, int height, QdDevice* device) {
  // A buffer that is kept also keeps its content and the layout it was built with, as `device`
  // plays no part in the comparison.
  if (!frame.data.empty() && frame.width == width && frame.height == height) return true;
  frame = {width, height};
  if (!nv12_buffer_build(frame, device)) frame = {};
  return !frame.data.empty();
}

bool packed_buffer_ensure(packed_buffer_t& image, int rows, int cols, int channels,
                          QdDevice* device) {
  const bool fits = image.rows == rows && image.cols == cols && image.channels == channels;
  if (!image.data.empty() && fits) return true;
  image = {rows, cols, channels};
  if (!packed_buffer_build(image, device)) image = {};
  return !image.data.empty();
}

}  // namespace kob::skin_smoothing
