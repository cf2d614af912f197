/* Learns people from photos, keeps their face data in a file, and names them in other photos.
 *
 *   name_faces enrol people.faces 1 ada_1.jpg ada_2.jpg ada_3.jpg
 *   name_faces name people.faces party.jpg out.png
 */
#include <stdlib.h>
#include <string.h>

#include "photo.h"

enum { max_faces = 32, green = 0x30E060, grey = 0xB0B0B0 };

/* boxes and faces run in parallel: faces[i] describes the face inside boxes[i]. The recognizer
   allocates faces with max_faces entries, and entry 0 also serves as the buffer into which main()
   reads stored records. */
typedef struct {
  kob_face_detection* detector;
  kob_face_recognition* recognizer;
  kob_rect boxes[max_faces];
  kob_face_recognition_result* faces;
} namer;

/* Finds and describes the faces of a photo, and returns their number. */
static int32_t look_at(namer* n, const kob_image* photo) {
  kob_face_detection_result found[max_faces];
  int32_t angles[max_faces];
  const int32_t count =
      CHECK(kob_face_detection_run_in_image(n->detector, photo, found, max_faces));
  for (int32_t i = 0; i < count; ++i) {
    n->boxes[i] = found[i].rect;
    angles[i] = found[i].rip_angle;
  }
  CHECK(kob_face_recognition_run_in_image_with_rect(n->recognizer, photo, count, n->boxes, angles,
                                                    n->faces));
  return count;
}

/* A record of the file is the face id, the person id and the data bytes. */
static int read_face(FILE* file, kob_face_recognition_facedata* face, size_t size) {
  /* Reads field by field, so that struct padding has no place in the file. The chain stops at the
     first short read, so a cut-off last record ends main()'s loading loop just as the end of the
     file does. */
  return fread(&face->face_id, sizeof face->face_id, 1, file) &&
         fread(&face->person_id, sizeof face->person_id, 1, file) &&
         fread(face->data, size, 1, file);
}

static int append_face(FILE* file, const kob_face_recognition_facedata* face, size_t size) {
  /* C requires a positioning call when a stream turns from reading to writing. Flushing brings a
     write error to light here, before the photo is reported as enrolled. */
  return fseek(file, 0, SEEK_END) == 0 && fwrite(&face->face_id, sizeof face->face_id, 1, file) &&
         fwrite(&face->person_id, sizeof face->person_id, 1, file) &&
         fwrite(face->data, size, 1, file) && fflush(file) == 0;
}

/* Each accepted photo adds a record of its own, so a person enrolled from three photos has three
   records with the same person id. */
static void enrol(namer* n, FILE* file, int32_t person_id, const char* path) {
  kob_image photo = load_photo(path);
  kob_face_recognition_facedata* face = &n->faces[0].facedata;
  /* look_at() has to run first, as it fills the entry that face points to. The face id is looked
     at just when there is exactly one face; a negative one is taken as a face too small to
     describe. */
  if (look_at(n, &photo) != 1 || face->face_id < 0) {
    printf("%s: left out, as it does not show exactly one face that is large enough\n", path);
  } else {
    /* Must precede the two calls below, so that the registered and the saved record carry this id. */
    face->person_id = person_id;
    CHECK(kob_face_recognition_register_facedata(n->recognizer, face));
    if (!append_face(file, face, n->recognizer->facedata_size)) {
      perror("cannot save the face");
      exit(1);
    }
    printf("%s: enrolled as person %d\n", path, person_id);
  }
  kob_image_destroy(&photo);
}

static void name(namer* n, const char* path, const char* out_path) {
  kob_image photo = load_photo(path);
  const int32_t count = look_at(n, &photo);
  for (int32_t i = 0; i < count; ++i) {
    /* look_at() has compared the face with the registered ones; a negative person id is taken as
       no match. */
    const int32_t person_id = n->faces[i].facedata.person_id;
    printf("face at (%d, %d): ", n->boxes[i].left, n->boxes[i].top);
    if (person_id >= 0) {
      printf("person %d, similarity %d\n", person_id, n->faces[i].similarity);
    } else {
      puts("a stranger");
    }
    draw_box(&photo, n->boxes[i], person_id >= 0 ? green : grey);
  }
  save_photo(&photo, out_path);
  kob_image_destroy(&photo);
}

int main(int argc, char** argv) {
  const int enrolling = argc >= 5 && strcmp(argv[1], "enrol") == 0;
  if (!enrolling && !(argc == 5 && strcmp(argv[1], "name") == 0)) {
    fputs(
        "usage: name_faces enrol <file> <person id> <photo>...\n"
        "       name_faces name <file> <photo> <out.png>\n",
        stderr);
    return 2;
  }
  /* "a+b" creates the file at the first enrolment and puts writes at its end. "rb" makes naming
     fail when there is no file yet. */
  FILE* file = fopen(argv[2], enrolling ? "a+b" : "rb");
  if (!file) {
    perror(argv[2]);
    return 1;
  }
  namer n = {0};
  CHECK(kob_face_detection_create(NULL, &n.detector));
  CHECK(kob_face_recognition_create(NULL, &n.recognizer));
  CHECK(kob_face_recognition_create_result_buffer(n.recognizer, max_faces, &n.faces));

  /* Whether an append stream starts reading at the beginning or the end is up to the
     implementation. */
  rewind(file);
  /* The stored faces must be registered before a photo is looked at, or there would be nobody to
     recognise. */
  while (read_face(file, &n.faces[0].facedata, n.recognizer->facedata_size)) {
    CHECK(kob_face_recognition_register_facedata(n.recognizer, &n.faces[0].facedata));
  }
  if (enrolling) {
    for (int i = 4; i < argc; ++i) enrol(&n, file, atoi(argv[3]), argv[i]);
  } else {
    name(&n, argv[3], argv[4]);
  }

  kob_face_recognition_destroy_result_buffer(n.faces);
  kob_face_recognition_destroy(n.recognizer);
  kob_face_detection_destroy(n.detector);
  fclose(file);
  return 0;
}
