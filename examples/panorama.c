/* Stitches a sweep as a camera application would, taking every frame as a preview first:

     ffmpeg -i sweep.mp4 -f rawvideo -pix_fmt nv12 - | panorama 1280 720 out.png */
#include <stdlib.h>

#include "photo.h"

/* Stitches the first frame without an offset, as there is nothing to align it with. A later frame
   is stitched only if detection returns more than 0, at the offset which that call has just
   written. */
static void capture(kob_panorama* panorama, kob_image* frame) {
  if (!read_frame(frame)) return;
  CHECK(kob_panorama_stitch_one_image(panorama, frame, NULL));

  /* taken counts stitched frames, so rejected previews do not use up the limit. Testing it before
     read_frame() avoids reading a frame that could not be used. */
  for (int taken = 1; taken < panorama->max_num_images && read_frame(frame);) {
    kob_point offset;
    kob_panorama_direction direction = PANO_DIR_UNKNOWN;
    if (CHECK(kob_panorama_detect_frame_to_stitch(panorama, frame, &offset, &direction)) > 0) {
      CHECK(kob_panorama_stitch_one_image(panorama, frame, &offset));
      printf("frame %d at (%d, %d)\n", ++taken, offset.x, offset.y);
    }
  }
}

int main(int argc, char** argv) {
  const int on_gpu = take_flag(&argc, argv, "--gpu");
  if (argc != 4) {
    fputs("usage: panorama [--gpu] <width> <height> <out.png> < frames.nv12\n", stderr);
    return 2;
  }
  const int width = atoi(argv[1]);
  kob_image frame = {0};
  /* The stride equals the width, because read_frame() fills the buffer with rows that have no
     padding. */
  CHECK(kob_image_create(&frame, width, atoi(argv[2]), width, kob_image_format_nv12, 0));

  kob_config config;
  CHECK(kob_panorama_get_default_config(&config));
  config.acceleration.enable_gpu = on_gpu;
  kob_panorama* panorama = NULL;
  CHECK(kob_panorama_create(&config, &panorama));

  capture(panorama, &frame);
  kob_image result;
  CHECK(kob_panorama_run(panorama, &result));
  printf("panorama of %dx%d, turned by %d degrees\n", result.width, result.height, result.rotation);
  save_photo(&result, argv[3]);

  kob_panorama_destroy(panorama);
  kob_image_destroy(&frame);
  return 0;
}
