/* Finds the faces in a photo, draws their boxes, eyes and mouths, and scores blinks and smiles. */
#include "photo.h"

enum { max_faces = 32, green = 0x30E060, blue = 0x30C0FF, red = 0xFF4040 };
/* The limit itself still counts as doubtful: eyes and mouths are accepted from 441 up. */
enum { doubtful = 440 }; /* as the confidence in eyes or a mouth */

/* The stages feed each other: a face's rectangle and roll go to the eye and mouth detectors, and
   the eye positions go on to the blink and smile detectors. main() creates the five handles before
   the first run and destroys them at the end. */
typedef struct detectors {
  kob_face_detection* faces;
  kob_eye_detection* eyes;
  kob_mouth_detection* mouth;
  kob_blink_detection* blink;
  kob_smile_detection* smile;
} detectors;

/* Both detectors work from the two eye positions, so this must run only after the confidence in
   the eyes has been checked. */
static void print_expression(const detectors* with, const kob_image* gray,
                             const kob_eye_detection_result* eyes) {
  const kob_point* left = &eyes->left_eye;
  const kob_point* right = &eyes->right_eye;
  kob_blink_detection_result blink;
  kob_smile_detection_result smile;
  CHECK(kob_blink_detection_run(with->blink, gray, left, right, &blink));
  CHECK(kob_smile_detection_run_in_image(with->smile, gray, left, right, &smile));
  printf("    blink %d (%s) and %d (%s), smile %d (%s)\n", blink.left_score,
         blink.left_blink ? "closed" : "open", blink.right_score,
         blink.right_blink ? "closed" : "open", smile.score,
         smile.is_smiling ? "smiling" : "not smiling");
}

/* Detection reads gray while drawing goes to canvas. Were they one image, the box and dots of one
   face could disturb the search for features in the next. */
static void show_features(const detectors* with, const kob_image* gray,
                          const kob_face_detection_result* face, kob_image* canvas) {
  kob_eye_detection_result eyes;
  kob_mouth_detection_result mouth;
  CHECK(kob_eye_detection_run(with->eyes, gray, &face->rect, face->rip_angle, &eyes));
  CHECK(kob_mouth_detection_run(with->mouth, gray, &face->rect, face->rip_angle, &mouth));
  /* Comes before the test of the eyes, which may return early, so that a clear mouth is drawn even
     when the eyes are doubtful. */
  if (mouth.confidence > doubtful) draw_dot(canvas, mouth.mouth, red);
  if (eyes.confidence <= doubtful) {
    puts("    no clear pair of eyes");
    return;
  }
  draw_dot(canvas, eyes.left_eye, blue);
  draw_dot(canvas, eyes.right_eye, blue);
  print_expression(with, gray, &eyes);
}

int main(int argc, char** argv) {
  if (argc != 3) {
    fputs("usage: faces <photo> <out.png>\n", stderr);
    return 2;
  }
  kob_image photo = load_photo(argv[1]);
  kob_image gray = {0}; /* made once, or every call would convert the photo again */
  CHECK(kob_image_sample_gray(&gray, &photo, 1));
  detectors with;
  CHECK(kob_face_detection_create(NULL, &with.faces));
  CHECK(kob_eye_detection_create(NULL, &with.eyes));
  CHECK(kob_mouth_detection_create(NULL, &with.mouth));
  CHECK(kob_blink_detection_create(NULL, &with.blink));
  CHECK(kob_smile_detection_create(NULL, &with.smile));

  kob_face_detection_result faces[max_faces];
  /* CHECK ends the program on a negative result and otherwise passes it through, here as the
     number of entries filled in. */
  const int32_t count = CHECK(kob_face_detection_run_in_image(with.faces, &gray, faces, max_faces));
  printf("%d face%s\n", count, count == 1 ? "" : "s");
  for (int32_t i = 0; i < count; ++i) {
    const kob_rect box = faces[i].rect;
    /* The roll is the angle that the eye and mouth detectors receive as well; the turn is just
       printed. */
    printf("  %d pixels at (%d, %d), roll %d, turn %d, confidence %d\n", box.right - box.left,
           box.left, box.top, faces[i].rip_angle, faces[i].rop_angle, faces[i].confidence);
    draw_box(&photo, box, green);
    show_features(&with, &gray, &faces[i], &photo);
  }
  save_photo(&photo, argv[2]);

  kob_smile_detection_destroy(with.smile);
  kob_blink_detection_destroy(with.blink);
  kob_mouth_detection_destroy(with.mouth);
  kob_eye_detection_destroy(with.eyes);
  kob_face_detection_destroy(with.faces);
  kob_image_destroy(&gray);
  kob_image_destroy(&photo);
  return 0;
}
