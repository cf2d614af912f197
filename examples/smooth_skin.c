/* Smooths the skin in a photo and writes it out before and after, side by side. */
#include <stdlib.h>

#include "photo.h"

/* The left (0) or right (1) half of an rgba32 image, as a record of its own. */
static kob_image half_of(const kob_image* image, int side) {
  /* Copies the record but not the pixels. Writing to a half therefore fills that part of the whole
     image, which must outlive it and remains the one to destroy. */
  kob_image half = *image;
  half.width = image->width / 2;
  /* In an image 2000 pixels wide with 4 channels, the right half starts 4000 bytes into the row.
     The stride is kept, so that moving down a row skips the other half. */
  half.data += side * half.width * kob_image_get_channel(image);
  /* The byte count of the whole image does not describe a half, whose rows are not contiguous. */
  half.size = 0;
  return half;
}

static void save_side_by_side(const kob_image* before, const kob_image* after, const char* path) {
  kob_image both = {0};
  CHECK(kob_image_create(&both, 2 * before->width, before->height, 0, before->format, 0));
  kob_image left = half_of(&both, 0);
  kob_image right = half_of(&both, 1);
  CHECK(kob_image_copy(before, &left));
  CHECK(kob_image_copy(after, &right));
  save_photo(&both, path);
  kob_image_destroy(&both);
}

int main(int argc, char** argv) {
  const int on_gpu = take_flag(&argc, argv, "--gpu");
  if (argc != 4) {
    fputs("usage: smooth_skin [--gpu] <photo> <strength, 0 to 10> <out.png>\n", stderr);
    return 2;
  }
  kob_image photo = load_photo(argv[1]);
  kob_image smoothed = {0};
  const kob_skin_smoothing_parameters parameters = {atoi(argv[2])};
  kob_config config;
  kob_skin_smoothing* smoother;

  /* A separate output leaves photo untouched for the "before" half of the comparison. */
  CHECK(kob_image_create(&smoothed, photo.width, photo.height, photo.stride, photo.format, 0));
  CHECK(kob_skin_smoothing_get_default_config(&config));
  config.acceleration.enable_gpu = on_gpu;
  CHECK(kob_skin_smoothing_create(&config, &smoother));
  CHECK(kob_skin_smoothing_set_parameters(smoother, &parameters));
  CHECK(kob_skin_smoothing_run(smoother, &photo, 0, NULL, &smoothed));
  save_side_by_side(&photo, &smoothed, argv[3]);

  kob_skin_smoothing_destroy(smoother);
  kob_image_destroy(&smoothed);
  kob_image_destroy(&photo);
  return 0;
}
