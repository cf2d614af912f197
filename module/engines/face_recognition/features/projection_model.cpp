/*
 * Inflates the embedded projection matrices into one static model on first use, and gives access
 * to the reference set. The streams are inflated one after another through a single fixed block of
 * memory. The outcome is kept for the life of the process, whether it is the model or null.
 */
#include "module/engines/face_recognition/features/projection_model.h"

#define ZLIB_CONST
#include <zlib.h>

#include "embedded/recognition_feature_matrix.h"
#include "embedded/recognition_mean.h"
#include "embedded/recognition_norm_matrix.h"
#include "embedded/recognition_references.h"
#include "embedded/recognition_row_offsets.h"
#include "embedded/recognition_sparse_columns.h"
#include "embedded/recognition_sparse_weights.h"
#include "module/engines/face_recognition/stored_model.h"

namespace kob::face_recognition {
namespace {

// zlib's state and window come from here, so that the one attempt cannot run out of memory.
struct inflater_memory {
  static void* take(void* self, uInt count, uInt size) {
    auto& memory = *static_cast<inflater_memory*>(self);
    // Rounding up keeps the next block aligned. A null return makes zlib report that it is out of
    // memory.
    const size_t wanted = round_up(size_t{count} * size, block_alignment);
    if (wanted > memory.bytes.size() - memory.used) return nullptr;
    return &memory.bytes[std::exchange(memory.used, memory.used + wanted)];
  }

  alignas(block_alignment) std::array<uint8_t, size_t{64} * 1024> bytes;
  size_t used;
};

// Whether the stream fills `target` exactly.
bool inflate_model(std::span<const uint8_t> stream, auto& target, inflater_memory& memory) {
  constexpr int any_window_and_header = 15 + 32;
  // Takes back all that the previous stream used, since zfree does nothing.
  memory.used = 0;
  z_stream z = {.next_in = stream.data(),
                .avail_in = static_cast<uInt>(stream.size()),
                .next_out = reinterpret_cast<Bytef*>(&target),
                .avail_out = sizeof target,
                .zalloc = inflater_memory::take,
                .zfree = [](void*, void*) {},
                .opaque = &memory};
  if (inflateInit2(&z, any_window_and_header) != Z_OK) return false;
  // A stream that is too long for the target does not reach Z_STREAM_END, and one that is too
  // short leaves avail_out above zero.
  const bool is_whole = inflate(&z, Z_FINISH) == Z_STREAM_END && z.avail_out == 0;
  inflateEnd(&z);
  return is_whole;
}

bool inflate_models(projection_model& model, inflater_memory& memory) {
  // The first failure stops the chain; the model is then partly filled, but is not handed out.
  return inflate_model(embedded::recognition_norm_matrix(), model.norm_matrix, memory) &&
         inflate_model(embedded::recognition_feature_matrix(), model.feature_matrix, memory) &&
         inflate_model(embedded::recognition_mean(), model.mean, memory) &&
         inflate_model(embedded::recognition_sparse_weights(), model.sparse_weights, memory) &&
         inflate_model(embedded::recognition_sparse_columns(), model.sparse_columns, memory) &&
         inflate_model(embedded::recognition_row_offsets(), model.row_offsets, memory);
}

}  // namespace

const projection_model* built_in_projection_model() {
  static projection_model model;
  static inflater_memory memory;
  // The language runs this initialiser once, and threads that arrive meanwhile wait for it.
  static const bool is_inflated = inflate_models(model, memory);
  return is_inflated ? &model : nullptr;
}

const reference_set& built_in_reference_set() {
  return stored_model<reference_set>(embedded::recognition_references());
}

}  // namespace kob::face_recognition
