/* Takes a photo to NV12, as a camera would deliver it, mirrors it and brings it back. */
#include "photo.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    fputs("usage: round_trip <photo> <out.png>\n", stderr);
    return 2;
  }
  kob_image photo = load_photo(argv[1]);
  kob_image frame = {0};

  CHECK(kob_image_convert_to_nv12(&photo, &frame));
  CHECK(kob_image_hflip(&frame));
  CHECK(kob_image_convert_to_rgba(&frame, &photo));
  save_photo(&photo, argv[2]);

  kob_image_destroy(&frame);
  kob_image_destroy(&photo);
  return 0;
}
