// Image montage: any order of calls, with any images, objects and margins.
#include "fuzz/input.h"
#include "kob/image_montage.h"
#include "tests/support/handle.h"

using namespace kob;

namespace {

constexpr int max_side = 96;

struct shot {
  test::picture pixels;
  std::vector<kob_rect> objects;
};

// Usually in the image, and clear of its left and top edge where there is room.
kob_rect object_in(fuzz::input& in, int width, int height) {
  if (in.one_in(8)) return in.rect(width, height);
  // left is at most width / 2 and the right edge lies between left and width - 1, so no range here
  // is inverted, even at width 1. With width 96 and no input left, they are 48 and 95.
  const int left = width / 2 - in.between(0, width / 2);
  const int top = height / 2 - in.between(0, height / 2);
  return {left, top, width - 1 - in.between(0, width - 1 - left),
          height - 1 - in.between(0, height - 1 - top)};
}

shot next_shot(fuzz::input& in) {
  // Subtracting makes an exhausted input give the full 96 and not 1.
  const int width = max_side - in.between(0, max_side - 1);
  const int height = max_side - in.between(0, max_side - 1);
  shot result = {in.picture(width, height, kob_image_format_rgba32), {}};
  for (int n = in.between(1, 4); n > 0; --n) result.objects.push_back(object_in(in, width, height));
  return result;
}

// Returns the accepted record's pixels, or nothing.
std::vector<uint8_t> set_image(fuzz::input& in, kob_image_montage* handle, auto set) {
  const shot s = next_shot(in);
  const kob_image record = in.record_of(s.pixels);
  // An empty vector can stand for a refusal, as a picture here has at least one pixel.
  if (set(handle, &record, s.objects.data(), s.objects.size()) != kob_success) return {};
  return s.pixels.bytes();
}

void run(fuzz::input& in, kob_image_montage* handle, const std::vector<uint8_t>& main_pixels) {
  // One buffer in 16 is a byte short. With no main image yet the size stays 0, since 0 - 1 would
  // wrap to a huge count.
  std::vector<uint8_t> pixels(main_pixels.size() - (main_pixels.empty() ? 0 : in.one_in(16)));
  const std::vector<uint8_t> before = pixels;
  kob_image result = {.data = pixels.data(), .size = static_cast<int32_t>(pixels.size())};
  const auto index = [&] { return in.one_in(4) ? in.around(0, 3) : 0; };
  const int32_t idx_on_main = index();
  if (kob_image_montage_run(handle, idx_on_main, index(), &result) != kob_success) {
    // A failed run must leave the caller's buffer untouched.
    fuzz::require(pixels == before);
    return;
  }
  for (int y = 0; y < result.height; ++y) {
    for (int x = 0; x < result.stride; ++x) {
      const size_t i = static_cast<size_t>(y) * result.stride + x;
      // Bytes past 4 * width are row padding and every fourth byte is alpha; both must still equal
      // the main image. At width 10 and stride 48, bytes 3, 7 and so on, and 40 to 47, may not
      // differ.
      const bool is_colour = x < 4 * result.width && x % 4 != 3;
      fuzz::require(is_colour || pixels[i] == main_pixels[i]);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::input in(data, size);
  const auto handle = KOB_HANDLE(image_montage);
  std::vector<uint8_t> main_pixels;
  do {
    if (in.one_in(16)) kob_image_montage_reset(handle.get());
    if (!in.one_in(4)) {
      std::vector<uint8_t> accepted = set_image(in, handle.get(), kob_image_montage_set_main_image);
      // A refused image leaves the earlier one as the reference for run.
      if (!accepted.empty()) main_pixels = std::move(accepted);
    }
    if (!in.one_in(4)) set_image(in, handle.get(), kob_image_montage_set_sub_image);
    if (in.one_in(2)) {
      const kob_image_montage_parameters parameters = {in.around(-20, 400)};
      kob_image_montage_set_parameters(handle.get(), &parameters);
    }
    run(in, handle.get(), main_pixels);
  } while (!in.exhausted());
  return 0;
}
