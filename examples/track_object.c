/* Follows the object under a tap through raw NV12 frames on standard input, and prints its boxes:

     ffmpeg -i video.mp4 -f rawvideo -pix_fmt nv12 - | track_object 640 360 187 114 */
#include <stdlib.h>

#include "photo.h"

int main(int argc, char** argv) {
  if (argc != 5) {
    fputs("usage: track_object <width> <height> <tap x> <tap y> < frames.nv12\n", stderr);
    return 2;
  }
  const int width = atoi(argv[1]);
  const int x = atoi(argv[3]);
  const int y = atoi(argv[4]);
  const kob_rect tap = {x, y, x + 1, y + 1};
  kob_image frame = {0};
  kob_object_tracking* tracking;

  CHECK(kob_image_create(&frame, width, atoi(argv[2]), width, kob_image_format_nv12, 0));
  CHECK(kob_object_tracking_create(NULL, &tracking));
  if (read_frame(&frame)) CHECK(kob_object_tracking_add_object(tracking, &frame, &tap));

  puts("frame,tracked,left,top,right,bottom");
  for (int number = 1; read_frame(&frame); ++number) {
    kob_object_tracking_result result;
    CHECK(kob_object_tracking_run(tracking, &frame, &result, 1));
    printf("%d,%d,%d,%d,%d,%d\n", number, (int)result.tracked, (int)result.box.left,
           (int)result.box.top, (int)result.box.right, (int)result.box.bottom);
  }

  kob_object_tracking_destroy(tracking);
  kob_image_destroy(&frame);
  return 0;
}
