// The pixels of the search region that belong to other objects, which a seam should not cross.
#pragma once

#include "module/engines/image_montage/image_slot.h"

namespace kob::image_montage {

// 1 where forbidden and 0 elsewhere; empty when there are no other objects.
using WeightInfo = plane<const uint8_t>;

// Marks what the slot's objects, other than the chosen one, cover of `region`. The map stands for
// the whole of that region, at whatever scale.
void forbid_other_objects(const montage_image_slot& slot, size_t chosen, const kob_rect& region,
                          plane<uint8_t> map);

}  // namespace kob::image_montage
