/* Takes what lies in a rectangle of one photo into another photo of the same scene. */
#include <stdlib.h>

#include "photo.h"

int main(int argc, char** argv) {
  if (argc != 8) {
    fputs("usage: montage <main photo> <other photo> <x> <y> <width> <height> <out.png>\n", stderr);
    return 2;
  }
  kob_image photo = load_photo(argv[1]);
  kob_image other = load_photo(argv[2]);
  const int32_t x = atoi(argv[3]);
  const int32_t y = atoi(argv[4]);
  const kob_rect object = {x, y, x + atoi(argv[5]) - 1, y + atoi(argv[6]) - 1}; /* inclusive */

  kob_image_montage* montage = NULL;
  CHECK(kob_image_montage_create(NULL, &montage));
  CHECK(kob_image_montage_set_main_image(montage, &photo, &object, 1));
  CHECK(kob_image_montage_set_sub_image(montage, &other, &object, 1));
  /* The handle has its own copies, so the result may replace the photo. */
  CHECK(kob_image_montage_run(montage, 0, 0, &photo));
  save_photo(&photo, argv[7]);

  kob_image_montage_destroy(montage);
  kob_image_destroy(&other);
  kob_image_destroy(&photo);
  return 0;
}
