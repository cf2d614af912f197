#pragma once

#include "module/engines/skin_smoothing/gpu/context.h"

namespace kob::skin_smoothing {

// The unit's model of skin colour, as models/lumbo_tables.bin holds it.
struct lumbo_tables_t {
  QdLumboShape lumbo_table_2;
  QdLumboEllipse lumbo_table_3[QD_LUMBO_LUMA_CLASSES];
};

// Has the runtime's Lumbo unit score the frame, and makes that the context's skin map, unfiltered.
int skinsmoother_skinmap_lumbo(const nv12_buffer_t& frame, gpk_context_t& context);

}  // namespace kob::skin_smoothing
