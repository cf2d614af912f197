#pragma once

#include "core/owned.h"
#include "kob/types.h"

namespace kob::face_detection {

// A new T on which construct(args...) succeeded; otherwise empty.
template <typename T, typename... Args>
[[nodiscard]] owned<T> make_constructed(Args&&... args) {
  owned<T> object = make_owned<T>();
  if (object && object->construct(std::forward<Args>(args)...) != kob_success) object.reset();
  return object;
}

}  // namespace kob::face_detection
