// Scores the GPU skin smoother on the portraits: each stage against its CPU form, and the picture
// that a caller gets against the CPU engine's.
#include <opencv2/imgproc.hpp>

#include "tests/support/as_mat.h"
#include "tests/support/gpu_smoothing.h"
#include "tests/support/handle.h"
#include "tests/support/measures.h"
#include "training/common/command_line.h"
#include "training/common/files.h"
#include "training/common/images.h"
#include "training/common/scorecard.h"

using namespace kob;
using namespace kob::test;
using namespace kob::training;

namespace {

constexpr int map_reach = 32;  // pixels: the box filter's and the enlargement's, at 1024 × 1024

struct portrait {
  picture photo;
  cv::Rect cheek;
};

// Reads each photo from the archive and holds it in the format asked for, so every format needs
// its own list. The cheek is in the photo's pixels and is found from the eyes alone.
std::vector<portrait> read_portraits(const fs::path& folder, kob_image_format format) {
  const archive files({folder / "portraits.tar"});
  std::vector<portrait> portraits;
  for (const csv_row& row : read_csv(folder / "portraits.csv")) {
    const cv::Point2f eye(row.number("eye0_x"), row.number("eye0_y"));
    const float span = row.number("eye1_x") - eye.x;
    // Eye 0 must be the left one in the picture, or the span and the cheek's size turn negative.
    // With eye 0 at (400, 500) and eye 1 at x = 600, the span is 200 and the cheek is the 50 × 50
    // square at (370, 570).
    const cv::Rect2f cheek(eye.x - 0.15f * span, eye.y + 0.35f * span, 0.25f * span, 0.25f * span);
    portraits.push_back({picture(as_image(files.rgba(row.text("file")))).converted(format), cheek});
  }
  return portraits;
}

cv::Mat first_plane_of(const picture& image) { return as_mat(image).rowRange(0, image->height); }

// The norm grows with the area, so only values for the same rectangle compare. The rectangle must
// lie within the picture, or OpenCV throws.
double fine_detail(const picture& image, cv::Rect area) {
  cv::Mat curvature;
  cv::Laplacian(first_plane_of(image)(area), curvature, CV_32F);
  return cv::norm(curvature);
}

// The pixels with no colour within the map's reach that the table takes for skin.
cv::Mat far_from_skin(const picture& image) {
  // One map value stands for 2 × 2 pixels. The look-up writes into this matrix, so it needs its
  // size and type beforehand.
  cv::Mat skin(image->height / 2, image->width / 2, CV_8U);
  if (image->format == kob_image_format_nv12) {
    look_up_skin_means(nv12_view_of(*image), as_plane(skin));
  } else {
    look_up_skin_means(rgba32_view_of(*image), as_plane(skin));
  }
  // At half size, a 33 × 33 kernel reaches 16 values each way, which is 32 pixels of the picture.
  cv::dilate(skin, skin, cv::Mat::ones(map_reach + 1, map_reach + 1, CV_8U));
  cv::resize(skin, skin, {image->width, image->height}, 0, 0, cv::INTER_NEAREST);
  // The comparison gives 255 for far and 0 for the rest, which serves both as a mask and, divided
  // by 255, as a share.
  return skin == 0;
}

// Keeps the largest difference of each stage over all the portraits, which must be of one format
// and at least one in number.
void score_stages(const std::vector<portrait>& portraits, const std::string& kind,
                  scorecard& card) {
  const bool is_nv12 = portraits.front().photo->format == kob_image_format_nv12;
  stage_comparison compare;
  int smoothing = 0;
  int blend = 0;
  int map = 0;
  // 37 and 27 leave 1 and 3 when divided by 4, so four cuts in a row go through every remainder of
  // both sides: a width of 1024 becomes 987, 950 and 913, with remainders 3, 2 and 1.
  for (int cut = 0; const portrait& each : portraits) {
    // The first is whole; the others end on every remainder of 4, with and without padding.
    const picture input =
        corner_of(each.photo, each.photo->width - 37 * cut, each.photo->height - 27 * cut, cut % 3);
    smoothing = std::max(smoothing, compare.smoothing(input));
    blend = std::max(blend, compare.blend(input));
    if (is_nv12) map = std::max(map, compare.upscaled_map(input));
    ++cut;
  }
  card.at_most(kind + " smoothing, levels from the CPU form", smoothing, is_nv12 ? 2 : 1);
  card.at_most(kind + " blend, levels from the CPU form", blend, 0);
  if (is_nv12) card.at_most("upscaled map, levels from a bilinear enlargement", map, 2);
}

// Runs both engines on whole portraits. Each limit applies to the worst value of its own measure,
// so different portraits may set them.
void score_pictures(const std::vector<portrait>& portraits, const std::string& kind,
                    scorecard& card) {
  const kob_config config = config_for_gpu(kob_skin_smoothing_get_default_config);
  const auto gpu = KOB_HANDLE(skin_smoothing, &config);
  const auto cpu = KOB_HANDLE(skin_smoothing);
  double least_psnr = INFINITY;
  double most_detail = 0;
  double far_change = 0;
  double far_share = 0;
  for (const auto& [photo, cheek] : portraits) {
    const picture result = smoothed_by(*gpu, photo);
    const cv::Mat far = far_from_skin(photo);
    least_psnr = std::min(least_psnr, psnr(result, smoothed_by(*cpu, photo)));
    // Both norms cover the same cheek, so its area cancels out and 0.5 means that half of the
    // detail's strength is left.
    most_detail = std::max(most_detail, fine_detail(result, cheek) / fine_detail(photo, cheek));
    // With an empty mask the norm is 0, so a portrait with no far pixels cannot fail here. The
    // share noted below shows how much the check really covers.
    far_change = std::max(
        far_change, cv::norm(first_plane_of(result), first_plane_of(photo), cv::NORM_INF, far));
    // Averages over the portraits: if a quarter of one portrait in ten is far, it adds 0.025.
    far_share += cv::mean(far)[0] / 255 / portraits.size();
  }
  card.at_least(kind + " dB from the CPU engine, worst portrait", least_psnr, 35);
  card.at_most(kind + " share of a cheek's fine detail left, worst portrait", most_detail, 0.5);
  card.at_most(kind + " largest change far from skin colour", far_change, 0);
  scorecard::note(kind + " share of the pixels that lie so far", far_share);
}

// Where an odd height gives the last luma row chroma of its own, the CPU engine passes it through.
// The frames lose columns and rows from the portraits, and the results start as noise.
void score_last_chroma_row(const std::vector<portrait>& portraits, scorecard& card) {
  const kob_config config = config_for_gpu(kob_skin_smoothing_get_default_config);
  const auto gpu = KOB_HANDLE(skin_smoothing, &config);
  const auto cpu = KOB_HANDLE(skin_smoothing);
  int largest = 0;
  for (int cut = 0; const auto& [photo, cheek] : portraits) {
    const picture taller = corner_of(photo, photo->width - cut, photo->height, cut % 3);
    // For an even photo height this is odd at every cut: 1024 gives 1023, 1021, 1019 and so on.
    const picture input = odd_frame(taller, photo->height - 1 - 2 * cut, /*full=*/true);
    picture on_gpu = picture::noise(input->width, input->height, input->format, cut % 3, 7);
    // Comes before the second result is made from the first, so that both have the input's buffer
    // size.
    on_gpu.resize_buffer(input->size);
    picture on_cpu = on_gpu;
    checked(kob_skin_smoothing_run(gpu.get(), input.get(), 0, nullptr, on_gpu.get()));
    checked(kob_skin_smoothing_run(cpu.get(), input.get(), 0, nullptr, on_cpu.get()));
    largest =
        std::max(largest, largest_difference(last_chroma_row(on_gpu), last_chroma_row(on_cpu)));
    ++cut;
  }
  card.at_most("nv12 of odd height, last chroma row, levels from the CPU engine", largest, 2);
}

// The F1 score of the pixels that a map takes for skin, on the photos with masks.
double map_score(const fs::path& folder, skinmap_method_t method) {
  // Counts pixels over all the photos before dividing, so large photos weigh more than small ones.
  const archive files({folder / "skin_eval.tar"});
  // Nothing is smoothed and the blend shows the map, so the output's first plane can be read as
  // skin weights.
  skin_smoothing_gpk_t map_view({.skinmap_method = method,
                                 .smoothing_method = smoothing_method_t::none,
                                 .blend_mode = blend_mode_t::show_map});
  double hits = 0;
  double mistakes = 0;
  for (const csv_row& row : read_csv(folder / "skin_eval.csv")) {
    // NV12 halves its chroma both ways, so an odd last column or row is dropped: 641 becomes 640.
    // Mask and photo take the same rectangle and stay aligned.
    const cv::Rect even(0, 0, row.integer("width") / 2 * 2, row.integer("height") / 2 * 2);
    const cv::Mat mask = files.gray(row.text("mask"))(even);
    // A crop keeps the row stride of the image it was cut from; the clone packs its rows.
    const picture photo(as_image(files.rgba(row.text("file"))(even).clone()));
    const picture map = smoothed_by(map_view, photo.converted(kob_image_format_nv12));
    // 64 is half of the table's top weight, 8 levels of 16.
    const cv::Mat found = first_plane_of(map) >= 64;
    hits += cv::countNonZero(found & (mask == 255));
    // Mask values other than 0 and 255 count neither as hits nor as mistakes.
    mistakes += cv::countNonZero((found & (mask == 0)) | (~found & (mask == 255)));
  }
  // Mistakes hold both false and missed skin: 80 hits and 40 mistakes give 160 / 200 = 0.8.
  return 2 * hits / (2 * hits + mistakes);
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path folder =
      command_line("Scores skin smoothing on the GPU").parse(argc, argv) / "expression";
  scorecard card;
  for (const auto& [format, kind] :
       {std::pair{kob_image_format_nv12, "nv12"}, {kob_image_format_rgba32, "rgba32"}}) {
    const std::vector<portrait> portraits = read_portraits(folder, format);
    score_stages(portraits, kind, card);
    score_pictures(portraits, kind, card);
    if (format == kob_image_format_nv12) score_last_chroma_row(portraits, card);
  }
  // The two F1 scores are noted for comparison, with no limit set on them.
  scorecard::note("skin F1 of the table's full map", map_score(folder, skinmap_method_t::full));
  scorecard::note("skin F1 of the Lumbo map", map_score(folder, skinmap_method_t::lumbo));
  return card.exit_code();
}
