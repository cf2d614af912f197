// What cameras and surroundings do to a picture. Each function changes an 8-bit gray matrix in
// place.
#pragma once

#include <opencv2/core.hpp>

namespace kob::training {

inline bool happens(double probability, cv::RNG& rng) { return rng.uniform(0., 1.) < probability; }

// As likely in one octave of the range as in another.
double log_uniform(double low, double high, cv::RNG& rng);

// `sigma` in pixels.
void blur(cv::Mat& gray, double sigma);

// `sigma` in gray levels.
void add_noise(cv::Mat& gray, double sigma, cv::RNG& rng);

// White becomes `gain` times as bright; a `gamma` above 1 darkens the middle tones.
void apply_gamma(cv::Mat& gray, double gamma, double gain = 1);

// Light from a random side: the far edge keeps 1 - `strength` of its brightness.
void shade(cv::Mat& gray, double strength, cv::RNG& rng);

// Hides about `share` of the picture behind a plain, tilted rectangle.
void occlude(cv::Mat& gray, double share, cv::RNG& rng);

// A random mix of exposure, blur of up to `max_blur` pixels, and noise. Mostly mild.
void degrade(cv::Mat& gray, double max_blur, cv::RNG& rng);

}  // namespace kob::training
