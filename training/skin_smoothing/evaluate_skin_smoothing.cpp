// Scores the skin-colour table on photos with skin masks, and the smoothing on portraits. The bars
// on shares and on detail lie a little short of what is measured, to catch a step backwards.
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "image/colour.h"
#include "kob/skin_smoothing.h"
#include "tests/support/as_mat.h"
#include "tests/support/checked.h"
#include "tests/support/handle.h"
#include "training/common/command_line.h"
#include "training/common/files.h"
#include "training/common/images.h"
#include "training/common/scorecard.h"
#include "training/skin_smoothing/outline.h"

using namespace kob;
using namespace kob::training;
using test::picture;

namespace {

// Half of 128, the outline's top value.
constexpr int half_weight = 64;
constexpr uint8_t marks_skin = 255;
constexpr uint8_t marks_other = 0;

struct share {
  double hits = 0;
  double all = 0;

  void add(bool is_hit) {
    hits += is_hit;
    ++all;
  }
  // With nothing added this is 0 / 0, not a number, so a share needs at least one pixel.
  double value() const { return hits / all; }
};

struct coverage {
  int photos = 0;
  share skin;
  share reachable;  // the skin that any table within the outline could cover
  share other;

  // Photo and mask must have the same size, since one x and y reads both. Pixels whose mask is
  // neither 0 nor 255 enter no share.
  void add(const cv::Mat& photo, const cv::Mat& mask, const outline& wanted) {
    ++photos;
    for (int y = 0; y < photo.rows; ++y) {
      for (int x = 0; x < photo.cols; ++x) {
        const rgb c = rgb_at(photo.ptr(y), x);
        const int index = skin_smoothing::lut_index(luma_of(c), u_of(c), v_of(c));
        const bool is_hit = embedded::skin_color_lut()[index] >= half_weight;
        if (mask.ptr(y)[x] == marks_other) other.add(is_hit);
        if (mask.ptr(y)[x] != marks_skin) continue;
        skin.add(is_hit);
        // Asks what the outline lets the cell reach, not what the table holds: a highest level of
        // 5 gives 80 and counts, one of 3 gives 48 and does not.
        reachable.add(wanted.levels[index].high * level_step >= half_weight);
      }
    }
  }
};

void score_table(const fs::path& folder, scorecard& card) {
  const outline wanted = skin_table_outline();
  // Shares the outline that the annealer works towards, and leaves no slack: a single stray cell
  // misses the bar.
  card.at_most("cells outside the outline", count_stray_cells(wanted, embedded::skin_color_lut()),
               0);
  card.at_most("quotas missed", count_missed_quotas(wanted, embedded::skin_color_lut()), 0);

  const archive files = {folder / "skin_eval.tar"};
  std::map<int, coverage> by_tone;
  coverage overall;
  for (const csv_row& row : read_csv(folder / "skin_eval.csv")) {
    const cv::Mat photo = files.rgba(row.text("file"));
    const cv::Mat mask = files.gray(row.text("mask"));
    by_tone[row.integer("tone")].add(photo, mask, wanted);
    // Adds up pixels, not photos, so a photo with much skin weighs more in the overall share than
    // one with little.
    overall.add(photo, mask, wanted);
  }
  // Tones are only noted. The bars further down judge the overall shares.
  for (const auto& [tone, covered] : by_tone) {
    const std::string name =
        cv::format("tone %d (%d photos), at 64 or more: ", tone, covered.photos);
    scorecard::note(name + "skin", covered.skin.value());
    scorecard::note(name + "most skin possible", covered.reachable.value());
    scorecard::note(name + "not skin", covered.other.value());
  }
  card.at_least("all tones, at 64 or more: skin", overall.skin.value(), 0.9);
  card.at_most("all tones, at 64 or more: not skin", overall.other.value(), 0.35);
}

// Both as rgba32, after the same round trip through the format.
struct before_and_after {
  cv::Mat before;
  cv::Mat after;
};

before_and_after smooth(const cv::Mat& photo, kob_image_format format, int strength) {
  const picture input = picture(as_image(photo)).converted(format);
  picture result = input;
  const auto smoother = KOB_HANDLE(skin_smoothing);
  const kob_skin_smoothing_parameters parameters = {strength};
  test::checked(kob_skin_smoothing_set_parameters(smoother.get(), &parameters));
  test::checked(kob_skin_smoothing_run(smoother.get(), input.get(), 0, nullptr, result.get()));
  // The input goes back to rgba32 too, so what the conversion itself loses is on both sides and
  // does not pass for smoothing. The clones own their pixels and so outlive the converted
  // temporaries.
  return {as_mat(input.converted(kob_image_format_rgba32)).clone(),
          as_mat(result.converted(kob_image_format_rgba32)).clone()};
}

// The root of the mean squared difference from a blurred copy.
double detail(const cv::Mat& rgba, const cv::Rect& area) {
  cv::Mat gray;
  cv::Mat blurred;
  cv::cvtColor(rgba(area), gray, cv::COLOR_RGBA2GRAY);
  // Floats keep the fractions of the blur, which whole gray levels would round away.
  gray.convertTo(gray, CV_32F);
  cv::GaussianBlur(gray, blurred, {}, 3);
  // The norm is the root of the summed squares, so the root of the pixel count turns it into a
  // mean: four pixels that are off by 2 give 4 / 2 = 2.
  return cv::norm(gray, blurred) / std::sqrt(area.area());
}

// A square a third of an eye distance wide, so many eye distances below the left eye.
cv::Rect patch_of(const csv_row& portrait, float below) {
  // Measured along x alone, so eye1 must lie to the right of eye0. With the eyes 60 apart, eye0 at
  // 100, 120 and `below` at 0.45, the side is 20, the centre 100, 147 and the top left corner 90,
  // 137.
  const float distance = portrait.number("eye1_x") - portrait.number("eye0_x");
  const int side = cvRound(distance / 3);
  return {cvRound(portrait.number("eye0_x")) - side / 2,
          cvRound(portrait.number("eye0_y") + below * distance) - side / 2, side, side};
}

void score_portraits(const fs::path& folder, kob_image_format format, int strength,
                     const fs::path& out, scorecard& card) {
  const std::string name =
      cv::format("%s-%d", format == kob_image_format_nv12 ? "nv12" : "rgba32", strength);
  const archive files = {folder / "portraits.tar"};
  double roughest_cheek = 0;
  // The worst portrait decides. A ratio of 1 means that no detail was lost, and the minimum starts
  // there, so an eye that gains detail cannot lift it.
  double softest_eye = 1;
  for (const csv_row& portrait : read_csv(folder / "portraits.csv")) {
    const before_and_after pair = smooth(files.rgba(portrait.text("file")), format, strength);
    const auto kept = [&](const cv::Rect& area) {
      return detail(pair.after, area) / detail(pair.before, area);
    };
    roughest_cheek = std::max(roughest_cheek, kept(patch_of(portrait, 0.45f)));
    softest_eye = std::min(softest_eye, kept(patch_of(portrait, 0)));
    if (out.empty()) continue;
    cv::Mat both;
    cv::hconcat(pair.before, pair.after, both);
    // OpenCV writes images from blue, green, red order.
    cv::cvtColor(both, both, cv::COLOR_RGBA2BGR);
    cv::imwrite(out / (name + "-" + fs::path(portrait.text("file")).stem().string() + ".png"),
                both);
  }
  // Strength 1 need only take away 0.5% of the detail, while the stronger settings must take away
  // at least 30%.
  card.at_most(name + ": detail kept on the roughest cheek", roughest_cheek,
               strength == 1 ? 0.995 : 0.7);
  card.at_least(name + ": detail kept in the softest eye", softest_eye, 0.5);
}

}  // namespace

int main(int argc, char** argv) {
  fs::path out;
  const fs::path folder = command_line("Scores skin smoothing")
                              .option("--out", out, "A folder for the portraits, before and after")
                              .parse(argc, argv) /
                          "expression";
  scorecard card;
  score_table(folder, card);
  for (const kob_image_format format : {kob_image_format_nv12, kob_image_format_rgba32}) {
    // Makes six passes over the portraits, and the card gathers their results before the exit code
    // is read.
    for (const int strength : {1, 5, 10}) score_portraits(folder, format, strength, out, card);
  }
  return card.exit_code();
}
