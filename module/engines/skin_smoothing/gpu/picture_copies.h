// Between a caller's picture and a host buffer of its size.
#pragma once

#include "module/engines/skin_smoothing/gpu/host_buffers.h"

namespace kob::skin_smoothing {

// An odd last row or column, which has no chroma in the caller's frame, borrows its neighbour's.
void copy_nv12_to_buffer(nv12_view<const uint8_t> src, nv12_buffer_t& dst);
void copy_buffer_to_nv12(const nv12_buffer_t& src, nv12_view<uint8_t> dst);

// Alpha is dropped, and comes back opaque.
void copy_rgba32_to_rgb24(packed_view<const uint8_t> src, packed_buffer_t& dst);
void copy_rgb24_to_rgba32(const packed_buffer_t& src, packed_view<uint8_t> dst);

}  // namespace kob::skin_smoothing
