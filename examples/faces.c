/* Finds the faces in a photo, lists them, and draws their boxes. */
#include "photo.h"

enum { max_faces = 32, green = 0x30E060 };

int main(int argc, char** argv) {
  if (argc != 3) {
    fputs("usage: faces <photo> <out.png>\n", stderr);
    return 2;
  }
  kob_image photo = load_photo(argv[1]);
  kob_face_detection* detector = NULL;
  CHECK(kob_face_detection_create(NULL, &detector));

  kob_face_detection_result faces[max_faces];
  const int32_t count = CHECK(kob_face_detection_run_in_image(detector, &photo, faces, max_faces));
  printf("%d face%s\n", count, count == 1 ? "" : "s");
  for (int32_t i = 0; i < count; ++i) {
    const kob_rect box = faces[i].rect;
    printf("  %d pixels at (%d, %d), roll %d, turn %d, confidence %d\n", box.right - box.left,
           box.left, box.top, faces[i].rip_angle, faces[i].rop_angle, faces[i].confidence);
    draw_box(&photo, box, green);
  }
  save_photo(&photo, argv[2]);

  kob_face_detection_destroy(detector);
  kob_image_destroy(&photo);
  return 0;
}
