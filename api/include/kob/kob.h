/**
 * @file
 * All of kob: computer vision for camera and photo applications. Each header below is the manual
 * of its own functions and can be included alone.
 */
#ifndef KOB_KOB_H
#define KOB_KOB_H

#include "kob/config.h"
#include "kob/face_detection.h"
#include "kob/geometry.h"
#include "kob/image.h"
#include "kob/kalman_filter.h"
#include "kob/log.h"
#include "kob/memory.h"
#include "kob/platform.h"
#include "kob/types.h"
#include "kob/version.h"

#endif
