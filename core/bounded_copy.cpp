/*
 * Copies bytes or text into a destination of known size, without writing past it.
 */
#include <algorithm>
#include <cstring>

#include "kob/memory.h"

void* kob_memcpy_s(void* destination, size_t destination_size, const void* source, size_t count) {
  if (count == 0 || destination == nullptr) return destination;
  // Clears the whole destination rather than copying a part.
  if (source == nullptr || destination_size < count) {
    return std::memset(destination, 0, destination_size);
  }
  return std::memmove(destination, source, count);
}

char* kob_strncpy_s(char* destination, size_t destination_size, const char* source, size_t count) {
  if (destination == nullptr || destination_size == 0) return destination;
  if (count == SIZE_MAX) count = destination_size - 1;

  size_t length = 0;
  if (source != nullptr) {
    length = strnlen(source, std::min(count, destination_size));
    // No room is left for the terminator. With size 4, "abcd" and count 4 give an empty string,
    // while count SIZE_MAX gives "abc".
    if (length == destination_size) length = 0;
    std::memmove(destination, source, length);
  }
  destination[length] = '\0';
  return destination;
}
