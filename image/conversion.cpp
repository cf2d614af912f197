// Conversion between formats: every format to and from rgba32, and to itself.
#include <array>

#include "core/failure.h"
#include "image/colour.h"
#include "image/conversion_kernels.h"
#include "image/layout.h"

using namespace kob;

namespace {

// What the failure lines call the conversions of one format.
struct format_texts {
  const char* convert;
  const char* validation;
  const char* operation;
  const char* to_rgba;
  const char* from_rgba;
};

// Adjacent literals join into whole names. There are two arguments because "rgba" is the name in
// the functions while its constant ends in "rgba32".
#define KOB_FORMAT_TEXTS(name, constant)                                                  \
  format_texts {                                                                          \
    "kob_image_convert_to_" name,                                                         \
        "from validate_image_format_conversion(src, dst, kob_image_format_" constant ")", \
        "from interface->to_" name "(src, dst)", "kob_image_" name "_to_rgba",            \
        "kob_image_rgba_to_" name                                                         \
  }

// In the order of the formats' values.
constexpr std::array texts_of_format = {
    KOB_FORMAT_TEXTS("nv12", "nv12"), KOB_FORMAT_TEXTS("yv12", "yv12"),
    KOB_FORMAT_TEXTS("gray", "gray"), KOB_FORMAT_TEXTS("rgba", "rgba32"),
    KOB_FORMAT_TEXTS("yuy2", "yuy2"), KOB_FORMAT_TEXTS("nv21", "nv21")};

// A yuy2 row holds Y U Y V for two pixels, hence the offsets 1 and 3. In the other formats rows 2n
// and 2n + 1 get the same chroma row n. Gray and rgba32 have no chroma to point at, and the
// callers branch them off first.
yuv_row yuv_row_of(const kob_image& image, int y) {
  uint8_t* first = first_plane(image).row(y);
  if (image.format == kob_image_format_yuy2) return {image.format, first, first + 1, first + 3};
  if (image.format == kob_image_format_yv12) {
    return {image.format, first, u_plane(image).row(y / 2), v_plane(image).row(y / 2)};
  }
  uint8_t* pair = chroma_plane(image).row(y / 2);
  // nv12 stores U before V and nv21 the reverse, so the two offsets are always 0 and 1 in one
  // order or the other.
  const int u_index = image.format == kob_image_format_nv12 ? 0 : 1;
  return {image.format, first, pair + u_index, pair + 1 - u_index};
}

// Takes the format of the side that isn't rgba32, while the size comes from `src`, since both
// sides have the same one. Chroma of yuy2 is shared only across, so 4 × 3 pixels pass for yuy2 but
// fail for nv12; gray passes at any size.
kob_err check_whole_chroma(const kob_image* src, kob_image_format format,
                           const char* log_function) {
  if (is_420(format)) KOB_ASSERT(is_even(src->width) && is_even(src->height));
  if (format == kob_image_format_yuy2) KOB_ASSERT(is_even(src->width));
  return kob_success;
}

void gray_row_to_rgba(const uint8_t* gray, uint8_t* rgba, int width) {
  for (int x = 0; x < width; ++x, rgba += 4) {
    rgba[0] = rgba[1] = rgba[2] = gray[x];
    rgba[3] = 255;
  }
}

void rgba_row_to_gray(const uint8_t* rgba, uint8_t* gray, int width) {
  // The weights 77, 151 and 28 add up to 256, so white gives 255 × 256 >> 8 = 255 and the sum
  // never exceeds a byte.
  for (int x = 0; x < width; ++x) gray[x] = gray_of(rgb_at(rgba, x));
}

kob_err convert_to_rgba(const kob_image& src, const kob_image& dst) {
  KOB_PASS(check_whole_chroma(&src, src.format, texts_of_format[src.format].to_rgba));
  const plane<uint8_t> rgba = first_plane(dst);
  for (int y = 0; y < rgba.height; ++y) {
    if (src.format == kob_image_format_gray) {
      gray_row_to_rgba(first_plane(src).row(y), rgba.row(y), src.width);
    } else {
      yuv_row_to_rgba(yuv_row_of(src, y), rgba.row(y), src.width);
    }
  }
  return kob_success;
}

kob_err convert_from_rgba(const kob_image& src, const kob_image& dst) {
  KOB_PASS(check_whole_chroma(&src, dst.format, texts_of_format[dst.format].from_rgba));
  const plane<const uint8_t> rgba = first_plane(src);
  for (int y = 0; y < rgba.height; ++y) {
    if (dst.format == kob_image_format_gray) {
      rgba_row_to_gray(rgba.row(y), first_plane(dst).row(y), src.width);
    } else if (is_420(dst.format) && !is_even(y)) {
      // An odd row shares its chroma row with the even row above, which has already filled it.
      // Writing all three components here would replace that chroma, so the chroma of a 4:2:0
      // image comes from even rows alone.
      rgba_row_to_luma(rgba.row(y), first_plane(dst).row(y), src.width);
    } else {
      rgba_row_to_yuv(rgba.row(y), yuv_row_of(dst, y), src.width);
    }
  }
  return kob_success;
}

// The test for equal formats comes first, so neither converter below meets rgba32 on both sides.
// Pairs without rgba32, such as nv12 to yv12, are refused rather than converted in two steps.
kob_err convert_pixels(const kob_image& src, kob_image& dst) {
  if (src.format == dst.format) return kob_image_copy(&src, &dst);
  if (dst.format == kob_image_format_rgba32) return convert_to_rgba(src, dst);
  if (src.format == kob_image_format_rgba32) return convert_from_rgba(src, dst);
  return kob_err_not_supported;
}

// Also prepares the destination: a stride of 0 lets kob_image_recreate keep a buffer of the right
// size and format whatever its stride, and allocate one otherwise. The source must be checked
// first because its width and height shape that buffer.
kob_err validate_image_format_conversion(const kob_image* src, kob_image* dst,
                                         kob_image_format format) {
  if (!src || !dst || !is_sound_or_empty(*src)) return kob_err_invalid_argument;
  KOB_PASS(kob_image_recreate(dst, src->width, src->height, 0, format));
  // A kept buffer came from the caller, and kob_image_recreate compares only its shape and format,
  // so its stride and size are checked here.
  return is_sound_or_empty(*dst) ? kob_success : kob_err_invalid_argument;
}

kob_err convert_separate_images(const kob_image* src, kob_image* dst, kob_image_format format) {
  const format_texts& texts = texts_of_format[format];
  const char* log_function = texts.convert;

  const kob_err validated = validate_image_format_conversion(src, dst, format);
  KOB_CHECK(validated == kob_success, validated, texts.validation);
  // By now `dst` may have been allocated anew; kob_image_convert destroys it when this or a later
  // step fails.
  KOB_CHECK(is_known_format(src->format), kob_err_not_supported,
            "from get_interface(src->format, &interface)");
  const kob_err converted = convert_pixels(*src, *dst);
  KOB_CHECK(converted == kob_success, converted, texts.operation);
  return kob_success;
}

// Re-creating `dst` would free the pixels of `src`, so only a call that changes nothing passes.
kob_err convert_onto_itself(const kob_image& src, kob_image& dst, kob_image_format format) {
  const char* log_function = texts_of_format[format].convert;
  // Equal format and view mean the pixels are already the result. A partial overlap or another
  // format fails here with both records unchanged.
  KOB_CHECK_ARG(src.format == format && is_same_view(src, dst) && is_sound_or_empty(src),
                texts_of_format[format].validation);
  // The rotation is the one thing is_same_view leaves out, so it may still differ.
  dst.rotation = src.rotation;
  return kob_success;
}

}  // namespace

// The format is checked first because it indexes texts_of_format. The overlap test must come
// before convert_separate_images, which may free the pixels of `dst`. After a failure there `dst`
// is left empty, even if it held an image before; after a failed overlap it is kept, since freeing
// it would take the pixels of `src` along.
kob_err kob_image_convert(const kob_image* src, kob_image* dst, kob_image_format format) {
  if (!is_known_format(format)) return kob_err_not_supported;
  if (src && dst && holds_pixels_of(*dst, *src)) return convert_onto_itself(*src, *dst, format);
  const kob_err result = convert_separate_images(src, dst, format);
  if (result != kob_success) kob_image_destroy(dst);
  return result;
}

kob_err kob_image_convert_to_nv12(const kob_image* src, kob_image* dst) {
  return kob_image_convert(src, dst, kob_image_format_nv12);
}

kob_err kob_image_convert_to_nv21(const kob_image* src, kob_image* dst) {
  return kob_image_convert(src, dst, kob_image_format_nv21);
}

kob_err kob_image_convert_to_yv12(const kob_image* src, kob_image* dst) {
  return kob_image_convert(src, dst, kob_image_format_yv12);
}

kob_err kob_image_convert_to_gray(const kob_image* src, kob_image* dst) {
  return kob_image_convert(src, dst, kob_image_format_gray);
}

kob_err kob_image_convert_to_rgba(const kob_image* src, kob_image* dst) {
  return kob_image_convert(src, dst, kob_image_format_rgba32);
}

kob_err kob_image_convert_to_yuy2(const kob_image* src, kob_image* dst) {
  return kob_image_convert(src, dst, kob_image_format_yuy2);
}
