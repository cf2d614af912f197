// The life of an image record, and copies between records.
#include "kob/image.h"

#include "core/failure.h"
#include "image/layout.h"
#include "kob/memory.h"

using namespace kob;

namespace {

constexpr size_t pixel_alignment = 4096;
constexpr int default_stride_multiple = 16;

// The strides may differ, since kob_image_copy goes plane by plane.
kob_err validate_image_copy(const kob_image* src, const kob_image* dst) {
  const bool valid = src && dst && is_sound_or_empty(*src) && is_sound_or_empty(*dst) &&
                     src->width == dst->width && src->height == dst->height &&
                     src->format == dst->format;
  return valid ? kob_success : kob_err_invalid_argument;
}

}  // namespace

// The record must hold no pixels yet, because the new buffer replaces its pointer without freeing
// anything.
kob_err kob_image_create(kob_image* image, int32_t width, int32_t height, int32_t stride,
                         kob_image_format format, int32_t rotation) {
  KOB_CHECK_ARG(image && !image->data && width >= 0 && height >= 0);
  KOB_CHECK(is_known_format(format), kob_err_not_supported);

  const int64_t row_bytes = int64_t{width} * bytes_per_pixel(format);
  // 150 rgba32 pixels take 600 bytes, so the default pitch is 608. A stride of 100 would be raised
  // to 600, as rows must not overlap.
  const int64_t pitch = stride < 1 ? round_up(row_bytes, default_stride_multiple)
                                   : std::max<int64_t>(stride, row_bytes);
  // Besides fitting the stride field, this bound keeps the product with the height below within 64
  // bits.
  KOB_CHECK_ARG(pitch <= INT32_MAX);
  // Chroma adds half the luma size: a pitch of 160 and 100 rows make 16000 + 8000 bytes.
  const int64_t size = pitch * height + (is_420(format) ? pitch * height / 2 : 0);
  KOB_CHECK_ARG(size <= INT32_MAX);

  auto* data = static_cast<uint8_t*>(kob_malloc_aligned(size, pixel_alignment));
  KOB_TRY_ALLOC(data, "image->data = (uint8_t*)kob_malloc_aligned(image->size, 0x1000)");
  *image = {data,   static_cast<int32_t>(size),  width,   height,
            format, static_cast<int32_t>(pitch), rotation};
  return kob_success;
}

// A stride below 1 accepts whatever stride a matching buffer has. Otherwise the old pixels are
// freed before the new ones are allocated, so a failure leaves the record empty.
kob_err kob_image_recreate(kob_image* image, int32_t width, int32_t height, int32_t stride,
                           kob_image_format format) {
  KOB_CHECK_ARG(image);
  if (image->data && image->width == width && image->height == height && image->format == format &&
      (stride < 1 || stride == image->stride)) {
    return kob_success;
  }
  // Saved first, as kob_image_destroy clears the whole record.
  const int32_t rotation = image->rotation;
  kob_image_destroy(image);
  KOB_TRY(kob_image_create(image, width, height, stride, format, rotation),
          "kob_image_create(image, width, height, stride, format, image->rotation)");
  return kob_success;
}

void kob_image_destroy(kob_image* image) {
  if (!image) return;
  kob_free_aligned(image->data);
  *image = {};
}

kob_err kob_image_copy(const kob_image* src, kob_image* dst) {
  KOB_TRY(validate_image_copy(src, dst));
  KOB_CHECK(is_known_format(src->format), kob_err_not_supported);

  copy_plane(first_plane(*src), first_plane(*dst));
  if (is_semi_planar(src->format)) {
    copy_plane(chroma_plane(*src), chroma_plane(*dst));
  } else if (src->format == kob_image_format_yv12) {
    copy_plane(u_plane(*src), u_plane(*dst));
    copy_plane(v_plane(*src), v_plane(*dst));
  }
  dst->rotation = src->rotation;
  return kob_success;
}

kob_err kob_image_clone(const kob_image* src, kob_image* dst) {
  KOB_CHECK_ARG(src && is_sound_or_empty(*src));
  // The same view needs no new buffer, so this case must come before the overlap test, which would
  // refuse it.
  if (dst && is_same_view(*src, *dst)) return kob_image_copy(src, dst);
  // Re-creating `dst` could free the pixels about to be copied. A null `dst` passes on to
  // kob_image_recreate, which refuses it.
  KOB_CHECK_ARG(!dst || !holds_pixels_of(*dst, *src));
  KOB_TRY(kob_image_recreate(dst, src->width, src->height, src->stride, src->format));
  KOB_TRY(kob_image_copy(src, dst));
  return kob_success;
}

// A null image gives an error code here, but 0 in kob_image_get_channel.
int32_t kob_image_get_bits_per_pixel(const kob_image* image) {
  return image ? bits_per_pixel(image->format) : kob_err_invalid_argument;
}

int32_t kob_image_get_channel(const kob_image* image) {
  return image ? bytes_per_pixel(image->format) : 0;
}
