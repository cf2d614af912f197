// Scores object tracking on real footage, started from each sequence's first true box.
//
// The interface keeps only the centre of that box and guesses the object's extent, whereas peers
// are told the whole box. So the bar is for the tracker that is told the box too, and what the
// interface makes of a tap, which falls short of that bar, is only kept from getting worse.
#include <cstdio>
#include <ctime>
#include <numeric>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/tracking.hpp>

#include "kob/object_tracking.h"
#include "module/engines/object_tracking/object_tracker.h"
#include "tests/support/as_mat.h"
#include "tests/support/checked.h"
#include "tests/support/handle.h"
#include "tests/support/heap_monitor.h"
#include "tests/support/one_thread.h"
#include "training/common/command_line.h"
#include "training/common/files.h"
#include "training/common/images.h"
#include "training/common/scorecard.h"

namespace kob::training {
namespace {

using namespace object_tracking;
using test::checked;
using test::picture;

constexpr const char* sequence_names[] = {"bag",  "ball1",    "car",          "dragonbaby",
                                          "coke", "jogging1", "mountainbike", "tiger1"};
constexpr double min_hit_rate = 0.55;
constexpr double min_tap_hit_rate = 0.30;  // a floor against regressions, not a mark of quality
constexpr const char* long_run_names[] = {"bag", "coke", "tiger1"};  // these keep the detector busy
constexpr int long_run_frames = 10000;
constexpr double max_memory_growth = 1.25;  // from the middle of a long run to its end

struct sequence {
  std::string name;
  std::vector<picture> frames;
  std::vector<cv::Rect> truth;
};

// What a tracker made of the frames after the first.
struct track {
  std::vector<kob_object_tracking_result> results;
  std::vector<double> milliseconds;
};

sequence load_sequence(const fs::path& data, const std::string& name) {
  const fs::path folder = data / "footage/tracking";
  sequence loaded = {name, read_video(folder / (name + ".mp4"))};
  for (const csv_row& row : read_csv(folder / (name + ".csv"))) {
    loaded.truth.emplace_back(row.integer("x"), row.integer("y"), row.integer("w"),
                              row.integer("h"));
  }
  return loaded;
}

double mean(std::span<const double> values) {
  return std::reduce(values.begin(), values.end()) / static_cast<double>(values.size());
}

// Processor time, which a busy machine disturbs least.
double milliseconds_of(auto job) {
  const std::clock_t start = std::clock();
  job();
  return 1000.0 * static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
}

cv::Rect as_rect(const kob_rect& r) { return {r.left, r.top, rect_width(r), rect_height(r)}; }

cv::Mat as_bgr(const picture& frame) {
  const picture rgba = frame.converted(kob_image_format_rgba32);
  cv::Mat bgr;
  cv::cvtColor(as_mat(rgba), bgr, cv::COLOR_RGBA2BGR);
  return bgr;
}

// The public interface, which takes the centre of the box as a tap.
class from_tap {
 public:
  from_tap(const picture& first, const cv::Rect& box) {
    const kob_rect rect = {box.x, box.y, box.br().x, box.br().y};
    checked(kob_object_tracking_add_object(handle_.get(), first.get(), &rect));
  }

  kob_object_tracking_result run(const picture& frame) {
    kob_object_tracking_result result;
    checked(kob_object_tracking_run(handle_.get(), frame.get(), &result, 1));
    return result;
  }

 private:
  test::handle<kob_object_tracking> handle_ = KOB_HANDLE(object_tracking);
};

// The same tracker, told the whole box.
class from_box {
 public:
  from_box(const picture& first, const cv::Rect& box) {
    checked(object_tracker_create(tracker_));
    checked(tracker_->init(frame_of(*first), {box.x, box.y, box.width, box.height},
                           object_tracker::mode::from_box));
  }

  kob_object_tracking_result run(const picture& frame) {
    checked(tracker_->track(frame_of(*frame)));
    const otrecti box = tracker_->box();
    return {.tracked = tracker_->is_success(), .box = {box.x, box.y, box.right(), box.bottom()}};
  }

 private:
  owned<object_tracker> tracker_;
};

void step(auto& tracker, const picture& frame, track& so_far) {
  kob_object_tracking_result& result = so_far.results.emplace_back();
  so_far.milliseconds.push_back(milliseconds_of([&] { result = tracker.run(frame); }));
}

template <typename Start>
track follow(const sequence& s, kob_image_format format) {
  const auto in_format = [&](const picture& nv12) {
    return format == nv12->format ? nv12 : nv12.converted(format);
  };
  Start tracker(in_format(s.frames[0]), s.truth[0]);
  track result;
  for (const picture& frame : std::span(s.frames).subspan(1)) {
    step(tracker, in_format(frame), result);
  }
  return result;
}

bool is_hit(const kob_object_tracking_result& result, const cv::Rect& truth) {
  const kob_point centre = rect_centre(result.box);
  return truth.contains({centre.x, centre.y});
}

// The share of frames whose box has its centre in the true box.
double hit_rate(const sequence& s, const track& t) {
  std::vector<double> hits;
  for (size_t i = 0; i < t.results.size(); ++i) {
    hits.push_back(is_hit(t.results[i], s.truth[i + 1]) ? 1 : 0);
  }
  return mean(hits);
}

double kcf_milliseconds(const sequence& s) {
  const cv::Ptr<cv::TrackerKCF> peer = cv::TrackerKCF::create();
  peer->init(as_bgr(s.frames[0]), s.truth[0]);
  std::vector<double> times;
  for (const picture& frame : std::span(s.frames).subspan(1)) {
    const cv::Mat bgr = as_bgr(frame);
    cv::Rect box;
    times.push_back(milliseconds_of([&] { peer->update(bgr, box); }));
  }
  return mean(times);
}

// Eight frames in a row: the true box white, ours green, or red while the object is lost.
void draw_strip(const sequence& s, const track& t, const fs::path& file) {
  constexpr size_t count = 8;
  std::vector<cv::Mat> tiles(count);
  for (size_t k = 0; k < count; ++k) {
    const size_t i = k * (t.results.size() - 1) / (count - 1);
    const cv::Mat bgr = as_bgr(s.frames[i + 1]);
    const cv::Scalar colour = t.results[i].tracked ? CV_RGB(0, 255, 0) : CV_RGB(255, 0, 0);
    cv::rectangle(bgr, s.truth[i + 1], CV_RGB(255, 255, 255), 1 + bgr.cols / 320);
    cv::rectangle(bgr, as_rect(t.results[i].box), colour, 1 + bgr.cols / 320);
    cv::resize(bgr, tiles[k], {240, 240 * bgr.rows / bgr.cols}, 0, 0, cv::INTER_AREA);
  }
  cv::Mat strip;
  cv::hconcat(tiles, strip);
  cv::imwrite(file, strip);
}

// Plays a sequence back and forth, and compares the second half of the run with the first.
void score_long_run(const sequence& s, scorecard& card) {
  const test::heap_monitor heap;
  from_tap tracker(s.frames[0], s.truth[0]);
  const auto last = static_cast<int>(s.frames.size()) - 1;
  track t;
  double halfway_bytes = 0;
  for (int i = 1; i <= long_run_frames; ++i) {
    step(tracker, s.frames[last - std::abs(i % (2 * last) - last)], t);
    if (i == long_run_frames / 2) halfway_bytes = static_cast<double>(heap.live_bytes());
  }
  const auto bytes = static_cast<double>(heap.live_bytes());
  const std::span<const double> times = t.milliseconds;
  const std::string title = s.name + ", 10,000 frames: ";
  scorecard::note(title + "MB at the end", bytes / 1e6);
  card.at_most(title + "memory, end over middle", bytes / halfway_bytes, max_memory_growth);
  scorecard::note(title + "ms per frame, first half", mean(times.first(times.size() / 2)));
  scorecard::note(title + "ms per frame, second half", mean(times.last(times.size() / 2)));
  scorecard::note(title + "ms for the worst frame", std::ranges::max(times));
}

// Appends frames of `source` as seen through `view`.
void append_cut(sequence& film, const sequence& source, int frames, const cv::Rect& view) {
  for (int i = 0; i < frames; ++i) {
    const picture rgba = source.frames[i].converted(kob_image_format_rgba32);
    film.frames.push_back(
        rgba.cropped({view.x, view.y, view.br().x, view.br().y}).converted(kob_image_format_nv12));
    film.truth.push_back(source.truth[i] - view.tl());
  }
}

// The toy is tapped, gives way to another scene, and comes back too far off for mean shift.
void score_return(const sequence& toy, const sequence& other, scorecard& card) {
  constexpr int frames_seen = 20;
  constexpr int frames_gone = 12;
  constexpr int frames_back = 30;
  const cv::Size size(400, 240);
  sequence film;
  append_cut(film, toy, frames_seen, {{180, 0}, size});
  append_cut(film, other, frames_gone, {{0, 0}, size});
  append_cut(film, toy, frames_back, {{0, 0}, size});
  for (const auto& [name, format] :
       {std::pair{"NV12", kob_image_format_nv12}, {"YUY2", kob_image_format_yuy2}}) {
    const track t = follow<from_tap>(film, format);
    const bool was_lost = !t.results[frames_seen + frames_gone - 2].tracked;
    const bool is_found = t.results.back().tracked && is_hit(t.results.back(), film.truth.back());
    card.at_least(std::string("lost when gone, and found again elsewhere, ") + name,
                  was_lost && is_found ? 1 : 0, 1);
  }
}

// One way to run the tracker, with its hit rate on each sequence so far.
struct trial {
  std::string name;
  track (*run)(const sequence&, kob_image_format);
  kob_image_format format;
  std::vector<double> hit_rates;
};

void score_mean(const trial& way, scorecard& card) {
  const bool is_tap = way.run == follow<from_tap>;
  const double rate = mean(way.hit_rates);
  card.at_least("mean: centre in the true box, from a " + way.name, rate,
                is_tap ? min_tap_hit_rate : min_hit_rate);
  if (is_tap && rate < min_hit_rate) {
    std::printf(
        "  below the %.2f that a start from the box is held to; %.2f is only a regression floor\n",
        min_hit_rate, min_tap_hit_rate);
  }
}

int evaluate(int argc, char** argv) {
  fs::path drawings;
  bool with_peer = false;
  const fs::path data = command_line("Scores object tracking on real footage")
                            .option("--out", drawings, "A folder for pictures of the boxes")
                            .option("--peer", with_peer, "Time OpenCV's KCF on the same frames")
                            .parse(argc, argv);
  test::keep_peers_on_one_thread();
  scorecard card;
  trial trials[] = {{"box, NV12", follow<from_box>, kob_image_format_nv12},
                    {"box, YUY2", follow<from_box>, kob_image_format_yuy2},
                    {"tap, NV12", follow<from_tap>, kob_image_format_nv12},
                    {"tap, YUY2", follow<from_tap>, kob_image_format_yuy2}};
  std::vector<double> times;
  std::vector<double> peer_times;
  for (const std::string name : sequence_names) {
    const sequence s = load_sequence(data, name);
    std::vector<double> milliseconds;
    for (trial& way : trials) {
      const track t = way.run(s, way.format);
      scorecard::note(name + ": centre in the true box, from a " + way.name,
                      way.hit_rates.emplace_back(hit_rate(s, t)));
      milliseconds.insert(milliseconds.end(), t.milliseconds.begin(), t.milliseconds.end());
      if (!drawings.empty()) draw_strip(s, t, drawings / (name + ", " + way.name + ".png"));
    }
    scorecard::note(name + ": ms per frame", times.emplace_back(mean(milliseconds)));
    scorecard::note(name + ": ms for the worst frame", std::ranges::max(milliseconds));
    if (with_peer) {
      scorecard::note(name + ": ms per frame of KCF", peer_times.emplace_back(kcf_milliseconds(s)));
    }
    if (std::ranges::count(long_run_names, name) > 0) score_long_run(s, card);
  }
  score_return(load_sequence(data, "tiger1"), load_sequence(data, "bag"), card);
  for (const trial& way : trials) score_mean(way, card);
  scorecard::note("mean: ms per frame", mean(times));
  if (with_peer) scorecard::note("speed-up over KCF", mean(peer_times) / mean(times));
  return card.exit_code();
}

}  // namespace
}  // namespace kob::training

int main(int argc, char** argv) { return kob::training::evaluate(argc, argv); }
