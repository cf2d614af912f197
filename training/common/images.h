// Between OpenCV's matrices, files and the library's images.
#pragma once

#include <filesystem>
#include <opencv2/core.hpp>

#include "tests/support/picture.h"

namespace kob::training {

// Views of the same pixels: one channel is gray, four are rgba32.
kob_image as_image(const cv::Mat& pixels);
plane<uint8_t> as_plane(const cv::Mat& gray);

// A photo file as rgba32.
test::picture read_photo(const std::filesystem::path& path);

// Every frame of a video as nv12, decoded by the ffmpeg program.
std::vector<test::picture> read_video(const std::filesystem::path& path);

}  // namespace kob::training
