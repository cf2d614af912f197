/*
 * Works out a surface's pitch and size in 64 bits and then narrows them, so one too large for
 * int32_t fails with QD_OUT_OF_MEMORY instead of wrapping.
 */
#include "runtime/layout.h"

#include "runtime/failure.h"

namespace kob::runtime {
namespace {

constexpr int64_t row_alignment = 64;  // bytes: a row starts a cache line

int element_size(QdFormat format) {
  switch (format) {
    case QD_FORMAT_A8:
    case QD_FORMAT_BYTES:
    case QD_FORMAT_NV12: return 1;
    case QD_FORMAT_WORDS: return 2;
  }
  throw failure{QD_INVALID_ARGUMENT};
}

int32_t narrow(int64_t value) {
  require(value <= INT32_MAX, QD_OUT_OF_MEMORY);
  return static_cast<int32_t>(value);
}

}  // namespace

layout surface_layout(uint32_t width, uint32_t height, QdFormat format) {
  const int64_t row_size = int64_t{width} * element_size(format);
  // The distance to the next multiple of 64: a row of 100 bytes gets 28, for a pitch of 128.
  const int64_t padding = format == QD_FORMAT_BYTES ? 0 : -row_size & (row_alignment - 1);
  // Rounded up, so 5 rows of luma add 3.
  const int64_t chroma_rows = format == QD_FORMAT_NV12 ? (int64_t{height} + 1) / 2 : 0;
  const int32_t pitch = narrow(row_size + padding);
  const int32_t size = narrow(int64_t{pitch} * narrow(height + chroma_rows));
  return {format, narrow(width), narrow(height), narrow(row_size), pitch, size};
}

}  // namespace kob::runtime
