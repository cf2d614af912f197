#include "module/engines/object_tracking/svm/svm_kcache.h"

#include "core/failure.h"

namespace kob::object_tracking {

kob_err svm_kcache_t::reset(svm_examples_t examples, size_t max_bytes) {
  constexpr const char* log_function = "svm_kcache_create";
  constexpr size_t rows_in_use = 2;  // by a pair step
  const size_t count = examples.size();
  const size_t affordable = max_bytes / sizeof(float) / std::max<size_t>(count, 1);
  const size_t rows = std::max(std::min(affordable, count), rows_in_use);
  KOB_TRY_ALLOC(examples_.allocate(count) && r2i_.allocate(count) && slots_.allocate(rows, {}) &&
                    entries_.allocate(rows * count),
                "self = (svm_kcache_t*)malloc(sizeof(svm_kcache_t))");
  vectors_ = examples;
  for (int i = 0; i < std::ssize(examples); ++i) {
    examples_[i] = {.position = i};
    r2i_[i] = i;
  }
  return kob_success;
}

const float* svm_kcache_t::query_row(int i, int len) {
  example& self = examples_[i];
  if (self.slot == none) claim_slot(i);
  slots_[self.slot].last_use = ++clock_;
  if (!std::exchange(self.has_diagonal, true)) {
    self.rdiag = static_cast<float>(dot_product(vectors_[i], vectors_[i]));
  }
  float* row = rdata(i);
  for (; self.rsize < len; ++self.rsize) {
    const int j = r2i_[self.rsize];
    const float* known = find_product(i, j);
    row[self.rsize] = known ? *known : static_cast<float>(dot_product(vectors_[i], vectors_[j]));
  }
  return row;
}

void svm_kcache_t::discard_row(int i) {
  if (examples_[i].slot != none) slots_[examples_[i].slot].last_use = 0;
}

void svm_kcache_t::swap_rr(int r1, int r2) {
  const int near = std::min(r1, r2);
  const int far = std::max(r1, r2);
  for (const slot& s : slots_) {
    if (s.owner == none || examples_[s.owner].rsize <= near) continue;
    example& self = examples_[s.owner];
    float* row = rdata(s.owner);
    if (far < self.rsize) {
      std::swap(row[near], row[far]);
      continue;
    }
    // The row of the arriving example may have been rearranged already, but only at the two
    // positions; any other entry can be read from it.
    const float* known = self.position == near ? nullptr : find_product(s.owner, r2i_[far]);
    if (known) {
      row[near] = *known;
    } else {
      self.rsize = near;
    }
  }
  std::swap(r2i_[r1], r2i_[r2]);
  examples_[r2i_[r1]].position = r1;
  examples_[r2i_[r2]].position = r2;
}

// Purges the least recently used row for example i.
void svm_kcache_t::claim_slot(int i) {
  slot* oldest = std::ranges::min_element(slots_, {}, &slot::last_use);
  if (oldest->owner != none) {
    examples_[oldest->owner].slot = none;
    examples_[oldest->owner].rsize = 0;
  }
  oldest->owner = i;
  examples_[i].slot = static_cast<int>(oldest - slots_.begin());
}

// For the row of example i: its diagonal, or its mirror image in the row of j. Null when unknown.
const float* svm_kcache_t::find_product(int i, int j) {
  if (i == j) return &examples_[i].rdiag;
  return i2r(i) < examples_[j].rsize ? rdata(j) + i2r(i) : nullptr;
}

}  // namespace kob::object_tracking
