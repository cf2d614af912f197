// Callers compile the records into their own programs, so the layouts can never change.
#include "kob/kob.h"

constexpr bool is_32_bit = sizeof(void*) == 4;

static_assert(sizeof(kob_version) == (is_32_bit ? 12 : 16));
static_assert(sizeof(kob_config) == (is_32_bit ? 56 : 80));
static_assert(sizeof(kob_image) == (is_32_bit ? 28 : 32));
static_assert(sizeof(kob_kalmanfilter1d32i) == 44);
static_assert(offsetof(kob_face_recognition_facedata, data) == 24);
