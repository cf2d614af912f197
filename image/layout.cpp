/*
 * Works out where the planes of an image record lie and how many bytes they span, and judges from
 * that whether a record is sound and whether two of them share memory. A stride of 0 means rows
 * without padding throughout. The plane functions build pointers without checking the record, so
 * callers need is_sound or is_sound_or_empty first.
 */
#include "image/layout.h"

namespace kob {
namespace {

int64_t row_bytes(const kob_image& image) {
  return int64_t{image.width} * std::max(bytes_per_pixel(image.format), 1);
}

// The last row counts without its padding: 3 rows of 10 bytes at stride 16 end at 2 × 16 + 10 =
// 42.
int64_t end_of_rows(int64_t start, int64_t rows, int64_t bytes, int64_t stride) {
  return rows > 0 && bytes > 0 ? start + (rows - 1) * stride + bytes : 0;
}

bool has_sound_rows(const kob_image& image) {
  return image.width >= 0 && image.height >= 0 && row_bytes(image) <= INT32_MAX &&
         (image.stride == 0 || image.stride >= row_bytes(image));
}

// From the first byte to the last one touched, for a record with sound rows.
int64_t bytes_spanned(const kob_image& image, touching planes) {
  const int64_t stride = row_stride(image);
  const int64_t first = end_of_rows(0, image.height, row_bytes(image), stride);
  if (planes == touching::first_plane || !is_420(image.format)) return first;

  const int64_t luma = stride * image.height;
  const int64_t pairs = image.width / 2;
  // In yv12 the second chroma plane ends last, so only that one is measured. An image one row high
  // has no chroma rows, and the first plane decides.
  return std::max(first, is_semi_planar(image.format)
                             ? end_of_rows(luma, image.height / 2, 2 * pairs, stride)
                             : end_of_rows(luma + luma / 4, image.height / 2, pairs, stride / 2));
}

// Of any record, sound or not. At least the first byte counts.
int64_t pixel_bytes(const kob_image& image) {
  return std::max<int64_t>(has_sound_rows(image) ? bytes_spanned(image, touching::all_planes) : 0,
                           1);
}

bool overlap(const uint8_t* a, int64_t a_bytes, const uint8_t* b, int64_t b_bytes) {
  // Compared as integers, since the order of pointers into separate buffers is unspecified. Ranges
  // that merely touch don't overlap.
  const uint64_t a_address = reinterpret_cast<uintptr_t>(a);
  const uint64_t b_address = reinterpret_cast<uintptr_t>(b);
  return a != nullptr && b != nullptr && a_address < b_address + b_bytes &&
         b_address < a_address + a_bytes;
}

// A chroma plane that starts `quarters` / 4 luma planes into the buffer.
plane<uint8_t> half_height_plane(const kob_image& image, int quarters, int width, int stride) {
  if (width == 0 || image.height < 2) return {image.data, 0, 0, stride};
  // With stride 160 and height 100, 4 quarters start at byte 16000 and 5 at byte 20000.
  const int64_t start = int64_t{row_stride(image)} * image.height * quarters / 4;
  return {image.data + start, width, image.height / 2, stride};
}

}  // namespace

// A positive size must cover every byte spanned. A size of 0 counts as not given, which leaves
// only the limit of INT32_MAX.
bool is_sound_or_empty(const kob_image& image, touching planes) {
  return image.data != nullptr && image.size >= 0 && has_sound_rows(image) &&
         bytes_spanned(image, planes) <= (image.size > 0 ? image.size : INT32_MAX);
}

bool is_sound(const kob_image& image, touching planes) {
  return image.width > 0 && image.height > 0 && is_sound_or_empty(image, planes);
}

bool share_pixels(const kob_image& a, const kob_image& b) {
  return overlap(a.data, pixel_bytes(a), b.data, pixel_bytes(b));
}

// Not symmetric: the owner counts with its whole buffer, padding included, because freeing it
// releases all of that.
bool holds_pixels_of(const kob_image& owner, const kob_image& image) {
  return share_pixels(owner, image) ||
         (owner.size > 0 && overlap(owner.data, owner.size, image.data, pixel_bytes(image)));
}

bool is_same_view(const kob_image& a, const kob_image& b) {
  return a.data == b.data && a.width == b.width && a.height == b.height && a.format == b.format &&
         row_stride(a) == row_stride(b);
}

// Saturates because the overlap and view tests also take records that aren't sound.
int row_stride(const kob_image& image) {
  return image.stride != 0 ? image.stride : saturate_to_int32(row_bytes(image));
}

// The width here is in bytes, while luma_plane counts pixels.
plane<uint8_t> first_plane(const kob_image& image) {
  plane<uint8_t> bytes = luma_plane(image);
  bytes.width = static_cast<int>(row_bytes(image));
  return bytes;
}

plane<uint8_t> luma_plane(const kob_image& image) {
  return {image.data, image.width, image.width > 0 ? image.height : 0, row_stride(image)};
}

// An odd width loses its last column: 7 pixels have 3 pairs, 6 bytes.
plane<uint8_t> chroma_plane(const kob_image& image) {
  return half_height_plane(image, 4, image.width / 2 * 2, row_stride(image));
}

plane<uint8_t> u_plane(const kob_image& image) {
  return half_height_plane(image, 4, image.width / 2, row_stride(image) / 2);
}

plane<uint8_t> v_plane(const kob_image& image) {
  return half_height_plane(image, 5, image.width / 2, row_stride(image) / 2);
}

}  // namespace kob
