/*
 * Bridges OpenCV matrices, photo files and videos to the library's images. Matrices are wrapped
 * without copying, so a view is valid only while the matrix's pixels are. Videos go through two
 * child processes: ffprobe gives the frame size, which then tells how many bytes of ffmpeg's raw
 * output make up one frame.
 */
#include "training/common/images.h"

#include <cstdio>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

namespace kob::training {
namespace {

using pipe = std::unique_ptr<FILE, int (*)(FILE*)>;

// The path reaches the shell in a variable, so no character of it has a meaning there.
pipe run_on(const std::filesystem::path& path, const char* command) {
  // The absolute path starts with a slash, so a file name with a leading dash cannot pass for an
  // option. The variable belongs to the whole process, so calls from several threads would
  // overwrite each other's path.
  setenv("VIDEO", std::filesystem::absolute(path).c_str(), 1);
  pipe output(popen(command, "r"), pclose);
  if (!output) throw std::runtime_error("cannot run ffmpeg");
  return output;
}

}  // namespace

kob_image as_image(const cv::Mat& pixels) {
  CV_Assert(pixels.type() == CV_8UC1 || pixels.type() == CV_8UC4);
  // The size runs to the end of the underlying matrix, so that of a crop covers more than its own
  // rows.
  return {.data = pixels.data,
          .size = static_cast<int32_t>(pixels.datalimit - pixels.data),
          .width = pixels.cols,
          .height = pixels.rows,
          .format = pixels.channels() == 1 ? kob_image_format_gray : kob_image_format_rgba32,
          .stride = static_cast<int32_t>(pixels.step)};
}

plane<uint8_t> as_plane(const cv::Mat& gray) { return first_plane(as_image(gray)); }

test::picture read_photo(const std::filesystem::path& path) {
  cv::Mat pixels = cv::imread(path.string());
  if (pixels.empty()) throw std::runtime_error("cannot read " + path.string());
  cv::cvtColor(pixels, pixels, cv::COLOR_BGR2RGBA);
  return test::picture(as_image(pixels));
}

std::vector<test::picture> read_video(const std::filesystem::path& path) {
  int width = 0;
  int height = 0;
  const pipe size = run_on(path, R"(ffprobe -v error -select_streams v:0 -of csv=p=0 \
                                      -show_entries stream=width,height "$VIDEO")");
  // A file without a video stream prints no such pair and ends here.
  if (std::fscanf(size.get(), "%d,%d", &width, &height) != 2) {
    throw std::runtime_error("cannot read " + path.string());
  }

  const pipe raw =
      run_on(path, R"(ffmpeg -nostdin -v error -i "$VIDEO" -f rawvideo -pix_fmt nv12 -)");
  std::vector<test::picture> frames;
  // One buffer takes each frame in turn. fread counts whole frames only, so a truncated last one
  // ends the loop and is dropped.
  test::picture frame(width, height, kob_image_format_nv12);
  while (std::fread(frame->data, frame->size, 1, raw.get()) == 1) frames.push_back(frame);
  return frames;
}

}  // namespace kob::training
