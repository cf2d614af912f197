/*
 * Times the tracking of one moving face against OpenCV's KCF tracker. A film is drawn in advance
 * in both formats, and both trackers start from the same box in its first frame. Each timed run
 * then takes one frame further, so the jobs carry state from run to run.
 */
#include <numbers>
#include <opencv2/imgproc.hpp>
#include <opencv2/tracking.hpp>

#include "bench/comparison.h"
#include "kob/object_tracking.h"
#include "tests/support/handle.h"

namespace kob::bench {
namespace {

using test::picture;

constexpr int loop_frames = 48;

// A face that circles in front of a landscape, in a film that loops.
struct film {
  film(int width, int height) {
    const int side = height / 5;
    const picture background = picture::photo("rocket").resized(width, height);
    const picture face =
        picture::photo("astronaut").cropped({180, 80, 270, 170}).resized(side, side);
    for (int i = 0; i < loop_frames; ++i) {
      const double angle = 2 * std::numbers::pi * i / loop_frames;
      // The circle has a radius of half the face. At 640x480 the side is 96, so frame 0 puts the
      // box at (208, 160) and frame 12, a quarter turn on, at (160, 208). A step is about 6
      // pixels, also from the last frame back to the first.
      const cv::Rect box(width / 4 + cvRound(side * std::cos(angle) / 2),
                         height / 3 + cvRound(side * std::sin(angle) / 2), side, side);
      if (i == 0) first_box = box;
      // Starts again from the background, or the faces of earlier frames would stay in view.
      picture scene = background;
      scene.paste(face, box.x, box.y);
      nv12.push_back(scene.converted(kob_image_format_nv12));
      cv::cvtColor(as_mat(scene), bgr.emplace_back(), cv::COLOR_RGBA2BGR);
    }
  }

  cv::Rect first_box;
  std::vector<picture> nv12;
  std::vector<cv::Mat> bgr;
};

// Each side gets frames in the format that it takes.
template <int Width, int Height>
contenders next_frame() {
  // Shared by both jobs, so the frames are held once and live as long as either job does.
  const auto f = std::make_shared<const film>(Width, Height);
  const std::shared_ptr<kob_object_tracking> ours = KOB_HANDLE(object_tracking);
  const kob_rect tap = {f->first_box.x, f->first_box.y, f->first_box.br().x, f->first_box.br().y};
  checked(kob_object_tracking_add_object(ours.get(), f->nv12[0].get(), &tap));
  const cv::Ptr<cv::TrackerKCF> peer = cv::TrackerKCF::create();
  peer->init(f->bgr[0], f->first_box);

  return {[=, i = size_t{0}]() mutable {
            kob_object_tracking_result result;
            // Counts up before use, as frame 0 has gone into setting up the tracker: the first run
            // takes frame 1, and frame 47 is followed by frame 0.
            const picture& frame = f->nv12[++i % loop_frames];
            checked(kob_object_tracking_run(ours.get(), frame.get(), &result, 1));
          },
          [=, i = size_t{0}]() mutable {
            cv::Rect box;
            peer->update(f->bgr[++i % loop_frames], box);
          }};
}

const comparison comparisons[] = {
    {"Object tracking, 640x480", "OpenCV KCF", next_frame<640, 480>},
    {"Object tracking, 1280x720", "OpenCV KCF", next_frame<1280, 720>},
};

}  // namespace
}  // namespace kob::bench
