// The library's only way to the heap. These four stand alone in their file so that the linker can
// put a monitor between them and everything else.
#include <cstdlib>

#include "kob/memory.h"

void* kob_malloc(size_t size) { return std::malloc(size); }
void* kob_calloc(size_t count, size_t size) { return std::calloc(count, size); }
void* kob_realloc(void* pointer, size_t size) { return std::realloc(pointer, size); }
void kob_free(void* pointer) { std::free(pointer); }
