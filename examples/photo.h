/* What the examples share: photo files, raw frames, a little drawing, and giving up on errors. */
#ifndef PHOTO_H
#define PHOTO_H

#include <kob/kob.h>

KOB_BEGIN_DECLS

/* The result of a call; ends the program with a message when it is a failure. */
#define CHECK(call) check_result(call, #call)
int32_t check_result(int32_t result, const char* call);

/* Whether the flag is among the program's arguments, from which it is then removed. */
int take_flag(int* argc, char** argv, const char* flag);

/* A JPEG or PNG file as rgba32, cut to even sizes so that it converts to every format. Release it
   with kob_image_destroy(). */
kob_image load_photo(const char* path);

/* Writes an image of any format as a PNG file. */
void save_photo(const kob_image* image, const char* path);

/* Fills a frame with packed rows from standard input. Returns 0 at the end of the stream. */
int read_frame(kob_image* frame);

/* On rgba32, with a colour as 0xRRGGBB. What lies outside the image is left out. */
void draw_box(kob_image* image, kob_rect box, uint32_t colour);
void draw_dot(kob_image* image, kob_point centre, uint32_t colour);

KOB_END_DECLS

#endif
