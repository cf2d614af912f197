// From a face's rectangle to the two points that tie the image to the canonical frame.
#pragma once

#include "image/similarity.h"

namespace kob::face_features {

// The top-left and bottom-right corners of `face`, turned clockwise about its centre.
point_pair turned_box(const kob_rect& face, int64_t degrees);

// The box lowered and widened to take in the whole face, each corner kept inside the image.
point_pair working_region(const point_pair& box, int width, int height);

// The pair at half its length, about its middle.
point_pair halved(const point_pair& pair);

// Where `point` lies in the source, to the nearest pixel, when `from` was warped onto `to`.
kob_point map_point_by_2points(kob_point point, const point_pair& from, const point_pair& to);

}  // namespace kob::face_features
