#include "chain.h"
#include "photo.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    fputs("usage: application <astronaut.jpg>\n", stderr);
    return 2;
  }
  kob_image photo = load_photo(argv[1]);
  printf("CPU %08lx\n", (unsigned long)run_chain(&photo, kob_false));
  printf("GPU %08lx\n", (unsigned long)run_chain(&photo, kob_true));
  kob_image_destroy(&photo);
  return 0;
}
