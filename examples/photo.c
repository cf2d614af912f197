/*
 * Loads, marks and saves images for the example programs; library and file errors end the process
 * through give_up(). load_photo() delivers rgba32, and the drawing functions rely on its four
 * bytes per pixel. Boxes and dots are both built from fill_rect(), which does the clipping for
 * them.
 */
#include "photo.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#define STBI_ONLY_JPEG
#define STBI_ONLY_PNG
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

static void give_up(const char* subject, const char* reason) {
  fprintf(stderr, "%s: %s\n", subject, reason);
  exit(EXIT_FAILURE);
}

int32_t check_result(int32_t result, const char* call) {
  if (result < 0) give_up(call, kob_err_to_string(result));
  return result;
}

/* Moves the other arguments down over the flag. For {"panorama", "--gpu", "1280", "720",
   "out.png"} kept ends at 4, below the old count of 5, so the flag was found. */
int take_flag(int* argc, char** argv, const char* flag) {
  int kept = 1;
  for (int i = 1; i < *argc; ++i) {
    if (strcmp(argv[i], flag) != 0) argv[kept++] = argv[i];
  }
  const int found = kept < *argc;
  *argc = kept;
  return found;
}

kob_image load_photo(const char* path) {
  int width, height;
  uint8_t* pixels = stbi_load(path, &width, &height, NULL, 4);
  if (!pixels) give_up(path, stbi_failure_reason());

  /* Clearing the lowest bit turns a width of 1001 into 1000, but the stride stays 4 * 1001 = 4004
     bytes, so that rows still start in the right place. */
  const kob_image file = {pixels,    0, width & ~1, height & ~1, kob_image_format_rgba32,
                          4 * width, 0};
  kob_image photo = {0};
  /* The clone must come before the pixels are freed, as file merely borrows them. */
  CHECK(kob_image_clone(&file, &photo));
  stbi_image_free(pixels);
  return photo;
}

void save_photo(const kob_image* image, const char* path) {
  kob_image rgba = {0};
  CHECK(kob_image_convert_to_rgba(image, &rgba));
  if (!stbi_write_png(path, rgba.width, rgba.height, 4, rgba.data, rgba.stride)) {
    give_up(path, "cannot be written");
  }
  kob_image_destroy(&rgba);
}

int read_frame(kob_image* frame) {
#ifdef _WIN32
  /* Text mode would translate line ends and stop at a 0x1A byte, both of which occur in raw
     frames. */
  _setmode(0, _O_BINARY);
#endif
  return fread(frame->data, frame->size, 1, stdin) == 1;
}

static void fill_rect(kob_image* image, kob_rect area, uint32_t colour) {
  const kob_rect bounds = {0, 0, image->width, image->height};
  kob_rect_clip(&area, &bounds);
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) {
      uint8_t* pixel = image->data + y * image->stride + 4 * x;
      /* 0x30E060 becomes the bytes 0x30, 0xE0, 0x60; the fourth, alpha, is left alone. */
      for (int k = 0; k < 3; ++k) pixel[k] = (uint8_t)(colour >> (16 - 8 * k));
    }
  }
}

static int pen_width(const kob_image* image) { return 2 + image->width / 1000; }

void draw_box(kob_image* image, kob_rect box, uint32_t colour) {
  const int pen = pen_width(image);
  fill_rect(image, (kob_rect){box.left, box.top, box.right, box.top + pen}, colour);
  fill_rect(image, (kob_rect){box.left, box.bottom - pen, box.right, box.bottom}, colour);
  fill_rect(image, (kob_rect){box.left, box.top, box.left + pen, box.bottom}, colour);
  fill_rect(image, (kob_rect){box.right - pen, box.top, box.right, box.bottom}, colour);
}

void draw_dot(kob_image* image, kob_point centre, uint32_t colour) {
  const int pen = pen_width(image);
  /* The right and bottom edges are exclusive, hence the extra 1: a pen of 2 gives a dot 5 pixels
     wide around the centre. */
  const kob_rect dot = {centre.x - pen, centre.y - pen, centre.x + pen + 1, centre.y + pen + 1};
  fill_rect(image, dot, colour);
}
