/*
 * Treats the whole picture as one region: filter_in_bands() fills the work planes, and the upward
 * pass then finishes the rows from the bottom up and packs each into the destination.
 */
#include "module/engines/skin_smoothing/filter/domain_transform.h"
#include "module/engines/skin_smoothing/filter/region_filter.h"

namespace kob::skin_smoothing {
namespace {

bool have_same_size(packed_view<const uint8_t> a, packed_view<const uint8_t> b) {
  return a.width() == b.width() && a.height() == b.height();
}

// `spare` holds a row, since `dst` may be `src`.
void write_row(const sample_row& samples, const uint8_t* src, int channels, uint8_t* spare,
               uint8_t* dst) {
  if (channels == colour_channels) return pack_row(samples, channels, dst);
  pack_row(samples, channels, spare);
  const int length = channels * samples.width;
  // Only three channels were filtered; the fourth is taken from the source row before the copy
  // below may overwrite it.
  for (int i = colour_channels; i < length; i += channels) spare[i] = src[i];
  std::copy_n(spare, length, dst);
}

}  // namespace

int domain_transform_rgb_cpu(packed_view<const uint8_t> src, packed_view<const uint8_t> guide,
                             float sigma_s, float sigma_r, packed_view<uint8_t> dst) {
  if (!have_same_size(src, guide) || !have_same_size(src, dst) || src.channels != dst.channels) {
    return -1;
  }
  // The upward pass starts at the last row, so there has to be one.
  if (src.bytes.empty()) return 0;
  plane_buffer<uint8_t> wh;
  plane_buffer<uint8_t> wv;
  sample_buffer filtered;
  buffer<int16_t> scratch;
  // One band of horizontal weights is enough, but the upward pass needs the vertical weights of
  // the whole height.
  if (!wh.allocate(src.width(), colour_region::band_height) ||
      !wv.allocate(src.width(), src.height()) ||
      !filtered.allocate(src.width(), src.height(), colour_channels) ||
      !scratch.allocate(row_scratch_size(src.width(), colour_channels))) {
    return -1;
  }
  const weight_table table = make_weight_table({sigma_s, sigma_r});
  const colour_region whole = {
      src, guide, {table, wh.view(), wv.view(), filtered.view(), scratch.data()}};
  filter_in_bands(whole);
  // The weights are complete by now, so writing over the guide cannot change them, and the scratch
  // memory is free to serve as the spare row.
  whole.filter_upwards(leaving::anything, [&](int y, const sample_row& samples) {
    write_row(samples, src.pixel(0, y), src.channels, reinterpret_cast<uint8_t*>(scratch.data()),
              dst.pixel(0, y));
  });
  return 0;
}

}  // namespace kob::skin_smoothing
