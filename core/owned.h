// Single objects on the library's heap.
#pragma once

#include <memory>
#include <new>
#include <utility>

#include "kob/memory.h"

namespace kob {

inline constexpr size_t block_alignment = 64;  // a cache line, and the widest vector

struct block_deleter {
  void operator()(void* block) const { kob_free_aligned(block); }
};

struct object_deleter {
  template <typename T>
  void operator()(T* object) const {
    void* block = object;
    if constexpr (std::is_polymorphic_v<T>) block = dynamic_cast<void*>(object);
    std::destroy_at(object);
    kob_free_aligned(block);
  }
};

template <typename T>
using owned = std::unique_ptr<T, object_deleter>;

// Empty when memory ran out. Without arguments the object is value-initialised.
template <typename T, typename... Args>
[[nodiscard]] owned<T> make_owned(Args&&... args) {
  std::unique_ptr<void, block_deleter> block(kob_malloc_aligned(sizeof(T), alignof(T)));
  if (!block) return nullptr;
  owned<T> object(new (block.get()) T(std::forward<Args>(args)...));
  std::ignore = block.release();
  return object;
}

// Ends the life of an object that was released to a caller as its handle. NULL does nothing.
template <typename T>
void destroy_owned(T* object) {
  const owned<T> owner(object);
}

}  // namespace kob
