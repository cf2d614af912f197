/*
 * Draws numbers, shapes, pictures and image records from one stream of fuzzer bytes. The draws use
 * up that stream in order, so a new or moved draw changes what a saved input does. picture settles
 * the padding and the content, and leaves views of the portrait to view_of_portrait. record_of
 * then describes a finished picture and may falsify its fields, while the pixels stay as they are.
 */
#include "fuzz/input.h"

#include "image/resample.h"
#include "tests/support/simd_level.h"

namespace kob::fuzz {
namespace {

// Converters take even sizes only, so an odd picture is cut from a larger one.
test::picture view_of_portrait(const kob_rect& view, int width, int height, kob_image_format format,
                               int padding) {
  static const test::picture portrait = test::picture::photo("astronaut");
  test::picture rgba(round_up(width, 2), round_up(height, 2), kob_image_format_rgba32);
  std::ranges::fill(rgba.bytes(), 255);
  require(crop_resize_image_bilinear(*rgba, *portrait, view) == kob_success);
  const test::picture even = rgba.converted(format);

  test::picture result(width, height, format, padding);
  result.paste(even, 0, 0);
  if (is_semi_planar(format)) {
    const plane<uint8_t> chroma = chroma_plane(*result);
    copy_plane(chroma_plane(*even).cropped(chroma.bounds()), chroma);
  }
  return result;
}

}  // namespace

input::input(const uint8_t* data, size_t size) : bytes_(data, size) {
  // The level hangs on the length alone: 99 bytes give 0, 100 give 1 and 101 give 2, so a
  // shortened input may run other kernels.
  test::cap_simd_level(static_cast<test::simd_level>(size % 3));
}

int32_t input::around(int32_t low, int32_t high) {
  if (!one_in(16)) return between(low, high);
  if (one_in(2)) return between(INT32_MIN, INT32_MAX);
  return one_of({-1, 0, 1, 32767, 65536, INT32_MAX - 1, INT32_MAX, INT32_MIN + 1, INT32_MIN});
}

kob_point input::point(int width, int height) { return {around(0, width), around(0, height)}; }

kob_rect input::rect(int width, int height) {
  const kob_point corner = point(width, height);
  const kob_point size = point(width, height);
  // The sums are made in 64 bits, since a corner at INT32_MAX plus any positive size would
  // overflow 32.
  const kob_rect r =
      saturated_rect(corner.x, corner.y, int64_t{corner.x} + size.x, int64_t{corner.y} + size.y);
  return one_in(4) ? r : rect_intersection(r, {0, 0, width, height});
}

test::picture input::picture(int width, int height, kob_image_format format) {
  const int padding = one_in(3) ? between(1, 40) : 0;
  if (one_in(6)) return test::picture::noise(width, height, format, padding, between(0, 255));
  if (one_in(8)) {
    test::picture flat(width, height, format, padding);
    std::ranges::fill(flat.bytes(), between(0, 255));
    return flat;
  }
  // At its tightest the view runs from 160 to 292 across and from 60 to 192 down, so it is at
  // least 132 by 132 and never empty.
  const kob_rect view = {between(0, 160), between(0, 60), 512 - between(0, 220),
                         512 - between(0, 320)};
  return view_of_portrait(view, width, height, format, padding);
}

test::picture input::picture(int max_side) {
  const int width = max_side - between(0, max_side - 1);
  const int height = max_side - between(0, max_side - 1);
  return picture(width, height, between(kob_image_format_nv12, kob_image_format_nv21));
}

kob_image input::record_of(const test::picture& picture) {
  kob_image record = *picture;
  if (one_in(4)) record.rotation = one_in(8) ? around(-360, 360) : 90 * between(-4, 4);
  if (!one_in(8)) return record;
  switch (between(0, 7)) {
    case 0: record.data = nullptr; break;
    case 1: record.size = 0; break;
    // Never above the true size, since a record that claims too many bytes can't be told from a
    // right one and could be read past its end.
    case 2: record.size = std::min(around(1, record.size), record.size); break;
    case 3: record.width = around(0, 2 * record.width); break;
    case 4: record.height = around(0, 2 * record.height); break;
    case 5: record.stride = around(0, 2 * record.stride); break;
    case 6: record.stride = 0; break;
    default: record.format = around(0, 6); break;
  }
  return record;
}

}  // namespace kob::fuzz
