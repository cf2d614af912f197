// Fits the Lumbo unit's ellipses to the library's skin-colour table, by least squares. The colours
// that photos really have count most.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <optional>

#include "image/colour.h"
#include "module/engines/skin_smoothing/fixed_point.h"
#include "module/engines/skin_smoothing/gpu/lumbo_map.h"
#include "module/engines/skin_smoothing/maps/skin_color_lut.h"
#include "training/common/command_line.h"
#include "training/common/files.h"
#include "training/skin_smoothing/outline.h"

using namespace kob;
using namespace kob::skin_smoothing;
using namespace kob::training;

namespace {

constexpr int cell = 1 << lut_dropped_bits;  // levels
constexpr int falloff_steps = sizeof(QdLumboShape::falloff);
constexpr double steps_per_squared_radius = 16;

// The weight is a half at one radius from the centre, and `softness` radii set how fast it falls.
QdLumboShape make_shape(int degrees, double softness) {
  const double angle = degrees * std::numbers::pi / 180;
  QdLumboShape shape{};
  shape.axis_u = static_cast<int8_t>(std::lround(INT8_MAX * std::cos(angle)));
  shape.axis_v = static_cast<int8_t>(std::lround(INT8_MAX * std::sin(angle)));
  for (int step = 0; step < falloff_steps - 1; ++step) {  // the last stands for all beyond
    const double distance = std::sqrt(step / steps_per_squared_radius);
    shape.falloff[step] = std::lround(weight_one / (1 + std::exp((distance - 1) / softness)));
  }
  return shape;
}

// As runtime/lumbo.cl scores a colour.
int weight_of(const QdLumboShape& shape, const QdLumboEllipse& ellipse, int u, int v) {
  const int du = u - ellipse.centre_u;
  const int dv = v - ellipse.centre_v;
  const int along = (du * shape.axis_u + dv * shape.axis_v) / ellipse.radius_along / 8;
  const int across = (dv * shape.axis_u - du * shape.axis_v) / ellipse.radius_across / 8;
  const int step = std::min((along * along + across * across) >> 4, falloff_steps - 1);
  return ellipse.peak * shape.falloff[step] >> weight_bits;
}

struct table_cell {
  int u;
  int v;
  uint8_t wanted;
  double importance;
};

using luma_class = std::vector<table_cell>;

std::vector<luma_class> read_cells(const fs::path& samples) {
  std::vector<double> counts(skin_color_lut().size(), 1);
  for (const csv_row& row : read_csv(samples)) {
    const auto byte = [&](const char* column) { return saturate_to_byte(row.integer(column)); };
    const rgb c = {byte("r"), byte("g"), byte("b")};
    counts[lut_index(luma_of(c), u_of(c), v_of(c))] += row.integer("count");
  }
  std::vector<luma_class> classes(QD_LUMBO_LUMA_CLASSES);
  for (int y = 0; y < 256; y += cell) {
    for (int u = cell / 2; u < 256; u += cell) {
      for (int v = cell / 2; v < 256; v += cell) {
        const double importance = std::sqrt(counts[lut_index(y, u, v)]);
        classes[y / cell].push_back({u, v, skin_value(y, u, v), importance});
      }
    }
  }
  return classes;
}

// Summed over the colours of the table's gray cells, which are 0 at every luma. Unlike the weight
// of any one gray, it falls with almost every step away.
int gray_weight(const QdLumboShape& shape, const QdLumboEllipse& ellipse) {
  int sum = 0;
  for (const auto [u5, v5] : gray_chroma) {
    for (int u = u5 * cell; u < (u5 + 1) * cell; ++u) {
      for (int v = v5 * cell; v < (v5 + 1) * cell; ++v) sum += weight_of(shape, ellipse, u, v);
    }
  }
  return sum;
}

bool scores_gray(const QdLumboShape& shape, const QdLumboEllipse& ellipse) {
  return gray_weight(shape, ellipse) > 0;
}

double squared_error(const QdLumboShape& shape, const QdLumboEllipse& ellipse,
                     const luma_class& cells) {
  double sum = 0;
  for (const auto& [u, v, wanted, importance] : cells) {
    const int error = weight_of(shape, ellipse, u, v) - wanted;
    sum += importance * error * error;
  }
  return sum;
}

// A disc as large as the skin of the class, at its centre of mass.
QdLumboEllipse first_guess(const luma_class& cells) {
  double mass = 0;
  double sum_u = 0;
  double sum_v = 0;
  uint8_t peak = 0;
  for (const table_cell& each : cells) {
    mass += each.wanted;
    sum_u += each.wanted * each.u;
    sum_v += each.wanted * each.v;
    peak = std::max(peak, each.wanted);
  }
  if (peak == 0) return {colourless, colourless, 1, 1, 0};
  const auto radius = static_cast<uint8_t>(cell * std::sqrt(mass / peak / std::numbers::pi));
  return {static_cast<uint8_t>(sum_u / mass), static_cast<uint8_t>(sum_v / mass), radius, radius,
          peak};
}

// Moves one member at a time for as long as that helps, with a price on each level of weight
// that gray gets.
void descend(const QdLumboShape& shape, QdLumboEllipse& ellipse, const luma_class& cells,
             double gray_price) {
  using E = QdLumboEllipse;
  const auto cost = [&](const QdLumboEllipse& e) {
    return squared_error(shape, e, cells) + gray_price * gray_weight(shape, e);
  };
  double least = cost(ellipse);
  for (double before = INFINITY; least < before;) {
    before = least;
    for (auto member :
         {&E::centre_u, &E::centre_v, &E::radius_along, &E::radius_across, &E::peak}) {
      for (const int move : {-4, 4, -1, 1}) {
        QdLumboEllipse trial = ellipse;
        trial.*member =
            std::clamp(ellipse.*member + move, 1, member == &E::peak ? weight_one : 255);
        const double error = cost(trial);
        if (error < least) ellipse = trial;
        least = std::min(least, error);
      }
    }
  }
}

// Gray walls, concrete and gray hair must not be smoothed as skin, so a fit ends with no weight
// for any colour of the table's gray cells, or fails. The price of gray's weight rises from
// nothing, so that the ellipse finds the skin first and then only steps aside from gray.
std::optional<double> fit_ellipse(const QdLumboShape& shape, QdLumboEllipse& ellipse,
                                  const luma_class& cells) {
  constexpr double first_price = 1;
  constexpr double price_step = 4;
  constexpr int price_rises = 32;
  descend(shape, ellipse, cells, 0);
  double price = first_price;
  for (int rise = 0; rise < price_rises && scores_gray(shape, ellipse); ++rise) {
    descend(shape, ellipse, cells, price);
    price *= price_step;
  }
  if (scores_gray(shape, ellipse)) return std::nullopt;
  return squared_error(shape, ellipse, cells);
}

// Infinite when some class cannot keep gray out.
double fit_ellipses(const std::vector<luma_class>& classes, lumbo_tables_t& tables) {
  double error = 0;
  for (size_t i = 0; i < classes.size(); ++i) {
    tables.lumbo_table_3[i] = first_guess(classes[i]);
    error +=
        fit_ellipse(tables.lumbo_table_2, tables.lumbo_table_3[i], classes[i]).value_or(INFINITY);
  }
  return error;
}

}  // namespace

int main(int argc, char** argv) {
  fs::path out = "models/lumbo_tables.bin";
  const fs::path data = command_line("Makes the Lumbo unit's tables")
                            .option("--out", out, "The file to write")
                            .parse(argc, argv);
  const std::vector<luma_class> classes = read_cells(data / "expression/skin_samples.csv.gz");

  lumbo_tables_t best{};
  double least = INFINITY;
  for (int degrees = 0; degrees < 90; degrees += 5) {
    for (const double softness : {0.01, 0.02, 0.03, 0.04, 0.06, 0.08, 0.12, 0.16, 0.2}) {
      lumbo_tables_t tables = {make_shape(degrees, softness)};
      const double error = fit_ellipses(classes, tables);
      if (error >= least) continue;
      best = tables;
      least = error;
      std::printf("axis at %2d degrees, softness %.2f: error %.4g\n", degrees, softness, error);
    }
  }
  if (least == INFINITY) {
    std::fprintf(stderr, "No shape keeps gray out of the skin\n");
    return EXIT_FAILURE;
  }
  write_file(out, bytes_of(best));
}
