/**
 * @file
 * All of kob: computer vision for camera and photo applications. Each header below is the manual
 * of its own functions and can be included alone.
 */
#ifndef KOB_KOB_H
#define KOB_KOB_H

#include "kob/blink_detection.h"
#include "kob/config.h"
#include "kob/eye_detection.h"
#include "kob/face_detection.h"
#include "kob/face_recognition.h"
#include "kob/geometry.h"
#include "kob/image.h"
#include "kob/image_montage.h"
#include "kob/kalman_filter.h"
#include "kob/log.h"
#include "kob/memory.h"
#include "kob/mouth_detection.h"
#include "kob/object_tracking.h"
#include "kob/panorama.h"
#include "kob/platform.h"
#include "kob/skin_smoothing.h"
#include "kob/smile_detection.h"
#include "kob/types.h"
#include "kob/version.h"

#endif
