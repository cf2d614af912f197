/**
 * @file
 * Sweep panorama: watches the previews of a turning camera, says which frames to take, and joins
 * up to ten of them into one picture.
 *
 * Frames are projected onto a cylinder, aligned by translation, and blended along the seams where
 * they differ least. The lens is taken to see about 50 degrees along the sweep. Exposure is not
 * evened out, so lock it for the capture. Keep the turn from one preview to the next under 4 % of
 * the frame's longer side: detection never follows more than 6.5 %, and well before that it may
 * settle on a subject that the camera tracks. Motion that it has lost is not made up, nor reported.
 *
 * With `acceleration.enable_gpu` the projection and the alignment run on an OpenCL device. That
 * engine finds each frame's place itself, among steps of 15 to 55 % of the width (of the height in
 * a vertical sweep) once the frame is on the cylinder, which it reaches from overlaps of 60 to 80
 * %; a frame must stray less than 10 % to the side. The handle offers those overlaps only. It uses
 * the offset that it is given to refuse a frame that lies beyond its reach, and refuses one that it
 * finds at the very end of it, or at none of its places. Its panorama ends after 4.5 frames'
 * length.
 *
 * @code
 * static uint8_t pixels[1280 * 720 * 3 / 2];
 * const kob_image frame = {pixels, sizeof pixels, 1280, 720, kob_image_format_nv12, 1280, 0};
 * kob_panorama* panorama = NULL;
 * if (kob_panorama_create(NULL, &panorama) != kob_success) return;
 *
 * if (fread(pixels, sizeof pixels, 1, stdin) == 1) {
 *   kob_panorama_stitch_one_image(panorama, &frame, NULL);
 * }
 * while (fread(pixels, sizeof pixels, 1, stdin) == 1) {
 *   kob_point offset;
 *   kob_panorama_direction direction = PANO_DIR_UNKNOWN;
 *   if (kob_panorama_detect_frame_to_stitch(panorama, &frame, &offset, &direction) > 0) {
 *     kob_panorama_stitch_one_image(panorama, &frame, &offset);
 *   }
 * }
 * kob_image result;
 * if (kob_panorama_run(panorama, &result) == kob_success) {
 *   fwrite(result.data, result.size, 1, stdout);
 * }
 * kob_panorama_destroy(panorama);
 * @endcode
 *
 * Besides the codes that it lists, every function that works on a handle answers
 * kob_err_invalid_argument for a NULL pointer, and kob_err_invalid_status for a handle without an
 * engine.
 */
#ifndef KOB_PANORAMA_H
#define KOB_PANORAMA_H

#include "kob/config.h"
#include "kob/image.h"

KOB_BEGIN_DECLS

/** Where the camera turns, as seen in its frames. Any other value counts as unknown. */
typedef int32_t kob_panorama_direction;
enum {
  PANO_DIR_UNKNOWN = 0, /**< To be detected from the previews. */
  PANO_DIR_RIGHT = 1,
  PANO_DIR_LEFT = 2,
  PANO_DIR_DOWN = 3,
  PANO_DIR_UP = 4
};

/** The read-only start of a handle. */
typedef struct kob_panorama {
  kob_version version;
  int32_t max_num_images;          /**< 10. */
  int32_t min_overlap_percent;     /**< 50; 60 on the GPU. */
  int32_t max_overlap_percent;     /**< 90; 80 on the GPU. */
  int32_t default_overlap_percent; /**< 70. */
} kob_panorama;

typedef struct kob_panorama_parameters {
  /** Of neighbouring frames. Less allows fewer of them: 6 at 50 %, 8 at 60 %, 10 from 68 % on. */
  int32_t overlap_percent;
  kob_panorama_direction direction;
} kob_panorama_parameters;

/**
 * The default offers the GPU without asking for it.
 * @return kob_success, or kob_err_invalid_argument for NULL.
 */
KOB_API kob_err kob_panorama_get_default_config(kob_config* config);

/**
 * Makes a handle, which the caller releases with kob_panorama_destroy().
 * @param config NULL for the default. An `acceleration.enable_gpu` that is neither kob_false nor
 *               kob_true gives a handle without an engine.
 * @return kob_success; kob_err_invalid_argument for a NULL `handle`; kob_err_not_supported for
 *         another version, an acceleration that is not offered, or a GPU that cannot be had;
 *         kob_err_nomem.
 */
KOB_API kob_err kob_panorama_create(const kob_config* config, kob_panorama** handle);

/**
 * Releases the handle and its panorama. NULL does nothing. A capture that detection has ended and
 * that was not run delays this by a second.
 * @return kob_success.
 */
KOB_API kob_err kob_panorama_destroy(kob_panorama* handle);

/**
 * Sets the parameters of the next capture, before its first frame.
 * @return kob_success; kob_err_not_supported for an overlap outside the handle's limits;
 *         kob_err_invalid_status from the first frame until the next reset.
 */
KOB_API kob_err kob_panorama_set_parameters(kob_panorama* handle,
                                            const kob_panorama_parameters* parameters);

/**
 * Reads the parameters in force, with the direction as detected so far. What is read also becomes
 * what the handle remembers over a reset.
 * @return kob_success.
 */
KOB_API kob_err kob_panorama_get_parameters(kob_panorama* handle,
                                            kob_panorama_parameters* parameters);

/**
 * Measures the camera's motion up to this preview, and says whether it is time for a frame.
 *
 * Previews may be smaller than the stitched frames. They are nv12 or nv21; the CPU engine also
 * takes yv12, yuy2 and gray. When the capture holds all the frames that it can, this call ends it
 * and answers 0: go on to kob_panorama_run().
 *
 * Where a preview cannot tell the motion it adds none: along an axis that shows nothing, as across
 * ribs that nothing crosses or over a plain wall, and altogether over stripes that run aslant with
 * nothing else in view, along which a motion cannot be seen, until the direction is known. From
 * then on the motion is sought along the sweep first, and across it only where it matches better.
 *
 * @param offset Receives the motion since the last frame that was due, in whole pixels of the
 *        preview; once a later frame was refused, since the last frame stitched.
 * @param direction Receives the direction, which is unknown until the camera has moved enough.
 * @return The number of the frame to stitch now, from 1, which after a refused frame is its number
 *         again; 0 when none is due;
 *         kob_err_invalid_argument for an unsound image; kob_err_not_supported for its format;
 *         kob_err_invalid_status before the first frame and after the end of the capture.
 */
KOB_API int32_t kob_panorama_detect_frame_to_stitch(kob_panorama* handle, const kob_image* preview,
                                                    kob_point* offset,
                                                    kob_panorama_direction* direction);

/**
 * Adds an nv12 or nv21 frame, which is read only during the call. The first one starts the
 * capture; the others have its size and format, and any stride. To be joined, frames need 32 to
 * 16384 pixels along the sweep and 16 to 16384 across it.
 *
 * A later frame that is refused for its record, size or format, or with kob_err_out_of_bound,
 * leaves the capture as it was: stitch another, or run. After any other failure the capture takes
 * no more frames, and later stitches answer kob_err_invalid_status: run it for those it has, or
 * reset.
 *
 * A frame that matches the last one stitched nowhere among the places that the engine searches is
 * refused with kob_err_out_of_bound: at best its overlap's pixels correlate by less than 0.18
 * (CPU), or its column sums by less than 0.45 (GPU), or the GPU matches it best at the very end of
 * its reach. A subject that moves across much of the frame lowers the match, so such frames may be
 * refused too. Where the overlap tells no place from the others, as when it is plain, runs along
 * ribs that nothing crosses, or repeats a pattern, the CPU engine puts the frame where the offset
 * says; over ribs that lean, it places the frame across them in the row that the offset says. That
 * needs the previews to have told the motion: where those that told nothing along the sweep, since
 * the last frame that its overlap placed, may have hidden more than 5 % of the frame's length at
 * the pace of those that saw the camera move, as over a plain wall, the offsets fall short, and the
 * CPU engine refuses the frame with kob_err_out_of_bound. The GPU engine finds each place from the
 * frames alone: frames of one plain colour match anywhere, and it refuses a frame whose overlap is
 * plain but for noise.
 *
 * @param offset Roughly where the frame lies from the one before, as detection gave it. NULL means
 *        one step at the set overlap.
 * @return kob_success; kob_err_invalid_argument for an unsound image or a size or format that does
 *         not fit; kob_err_not_supported for formats other than the two; kob_err_out_of_bound for
 *         one frame too many, for a frame that matches the last one nowhere, on the CPU for one
 *         that neither its overlap nor the previews place, and on the GPU for a frame that its
 *         offset puts beyond the engine's reach; kob_err_invalid_status while the direction is
 *         unknown, when the capture takes no more frames, or when the engine could not be set up;
 *         kob_err_nomem; kob_err_general, or any of these, when the GPU fails.
 */
KOB_API kob_err kob_panorama_stitch_one_image(kob_panorama* handle, const kob_image* input_image,
                                              const kob_point* offset);

/**
 * Ends the capture and makes the panorama, in the format of the frames. Its pixels belong to the
 * handle until the next reset or destroy. `size` may include spare bytes at the end.
 *
 * The picture is cut to the rows that all frames share; the CPU engine leaves out the frames that
 * would make it less than half as high. A vertical sweep comes back turned clockwise, with
 * `rotation` 90. A single frame comes back as it was given.
 *
 * @return kob_success; kob_err_invalid_status without a capture, a second time, or when the
 *         capture was cancelled or failed at one of its first two frames (kob_err_general on the
 *         GPU, for the first); kob_err_not_supported when the frames have too little in common;
 *         kob_err_out_of_bound for a picture of more than INT32_MAX bytes; kob_err_nomem.
 */
KOB_API kob_err kob_panorama_run(kob_panorama* handle, kob_image* output_image);

/**
 * Drops the capture and the panorama. The overlap returns to its default, so set the parameters
 * again; until they are set or read, the old direction and default offsets still apply.
 * @return kob_success; kob_err_invalid_status, after a second, while a capture that detection has
 *         ended waits for kob_panorama_run(). That capture is then cancelled, and the run clears
 *         the way for another reset.
 */
KOB_API kob_err kob_panorama_reset(kob_panorama* handle);

KOB_END_DECLS

#endif
