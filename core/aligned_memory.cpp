// An aligned block lies inside a raw one. The two bytes below it hold their own distance from the
// raw block's start, so that the aligned address is enough to free it.
#include <bit>
#include <cstring>

#include "kob/memory.h"

namespace {

using back_distance = uint16_t;

constexpr size_t max_alignment = 32768;

bool can_align(size_t count, size_t size, size_t alignment) {
  constexpr size_t max_bytes = PTRDIFF_MAX - max_alignment - sizeof(back_distance);
  return std::has_single_bit(alignment) && alignment <= max_alignment &&
         (count == 0 || size <= max_bytes / count);
}

size_t raw_size(size_t size, size_t alignment) { return size + alignment + sizeof(back_distance); }

void* align_within(void* raw, size_t alignment) {
  if (raw == nullptr) return nullptr;
  const size_t excess = (reinterpret_cast<uintptr_t>(raw) + sizeof(back_distance)) % alignment;
  const auto distance = static_cast<back_distance>(alignment - excess);
  uint8_t* note = static_cast<uint8_t*>(raw) + distance;
  std::memcpy(note, &distance, sizeof distance);
  return note + sizeof distance;
}

}  // namespace

void* kob_malloc_aligned(size_t size, size_t alignment) {
  if (!can_align(1, size, alignment)) return nullptr;
  return align_within(kob_malloc(raw_size(size, alignment)), alignment);
}

void* kob_calloc_aligned(size_t count, size_t size, size_t alignment) {
  if (!can_align(count, size, alignment)) return nullptr;
  return align_within(kob_calloc(1, raw_size(count * size, alignment)), alignment);
}

void kob_free_aligned(void* pointer) {
  if (pointer == nullptr) return;
  back_distance distance = 0;
  uint8_t* note = static_cast<uint8_t*>(pointer) - sizeof distance;
  std::memcpy(&distance, note, sizeof distance);
  kob_free(note - distance);
}

kob_bool kob_is_aligned(uintptr_t value, size_t alignment) {
  return (value & (alignment - 1)) == 0;
}
