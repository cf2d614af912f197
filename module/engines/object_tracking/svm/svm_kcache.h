#pragma once

#include <span>

#include "core/buffer.h"
#include "kob/types.h"
#include "module/engines/object_tracking/svm/svm_vector.h"

namespace kob::object_tracking {

using svm_examples_t = std::span<const svm_vector_t>;

// The solver's order of the examples, and the dot products between them, computed on demand and
// kept within a budget. Examples are numbered i and positions r; entry r of example i's row is the
// product of i with the example at position r.
class svm_kcache_t {
 public:
  // Forgets everything and takes all the memory it will need: as many whole rows as fit into
  // `max_bytes`, but at least two. An example may be filled in as late as its first use.
  kob_err reset(svm_examples_t examples, size_t max_bytes);

  int i2r(int i) const { return examples_[i].position; }
  int r2i(int r) const { return r2i_[r]; }

  // At least `len` entries. They outlast the next query, but not a swap.
  const float* query_row(int i, int len);

  // The number of entries at hand.
  int status_row(int i) const { return examples_[i].rsize; }

  // Makes the row the first to give way to another.
  void discard_row(int i);

  // Exchanges the examples at two positions.
  void swap_rr(int r1, int r2);

  // Brings example i to position r.
  void swap_ri(int r, int i) { swap_rr(r, i2r(i)); }

 private:
  static constexpr int none = -1;

  struct example {
    int position;
    int slot = none;
    int rsize = 0;
    bool has_diagonal = false;
    float rdiag = 0;
  };

  // The room for one row.
  struct slot {
    int owner = none;
    uint64_t last_use = 0;
  };

  float* rdata(int i) { return &entries_[examples_[i].slot * vectors_.size()]; }
  void claim_slot(int i);
  const float* find_product(int i, int j);

  svm_examples_t vectors_;
  buffer<example> examples_;
  buffer<int> r2i_;
  buffer<slot> slots_;
  buffer<float> entries_;
  uint64_t clock_ = 0;
};

}  // namespace kob::object_tracking
