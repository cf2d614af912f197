// The objects of one device. Every handle and index that a caller gives is looked up here, so one
// that is NULL, released or of another kind is refused rather than followed.
#pragma once

#include <memory>
#include <unordered_map>

#include "runtime/failure.h"

namespace kob::runtime {

class object {
 public:
  object() = default;
  object(const object&) = delete;
  object& operator=(const object&) = delete;
  virtual ~object() = default;
};

inline QdIndex index_of(const QdObject* handle) { return {reinterpret_cast<uintptr_t>(handle)}; }

class registry {
 public:
  template <typename T>
  T* make(auto&&... arguments) {
    auto made = std::make_unique<T>(std::forward<decltype(arguments)>(arguments)...);
    T* handle = made.get();
    objects_.emplace(index_of(handle).value, std::move(made));
    return handle;
  }

  template <typename T>
  T& get(QdIndex index) const {
    const auto entry = objects_.find(index.value);
    T* found = entry != objects_.end() ? dynamic_cast<T*>(entry->second.get()) : nullptr;
    require(found != nullptr);
    return *found;
  }

  template <typename T>
  T& get(const QdObject* handle) const {
    return get<T>(index_of(handle));
  }

  void release(const QdObject* handle) { require(objects_.erase(index_of(handle).value) == 1); }

 private:
  std::unordered_map<uint64_t, std::unique_ptr<object>> objects_;
};

// Gives a kind of QdResource its index.
template <typename Resource>
class indexed : public Resource {
 public:
  QdStatus GetIndex(const QdIndex*& index) override {
    index = &index_;
    return QD_SUCCESS;
  }

 private:
  QdIndex index_ = index_of(this);
};

}  // namespace kob::runtime
