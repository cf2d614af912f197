// Makes the skin-colour table from its outline and from samples of real skin.
#include <array>
#include <numeric>

#include "image/colour.h"
#include "training/common/command_line.h"
#include "training/common/files.h"
#include "training/common/scorecard.h"
#include "training/skin_smoothing/annealer.h"

using namespace kob;
using namespace kob::training;

namespace {

// Samples of one kind: the share of them in each cell.
using histogram = std::vector<double>;

// The six tones, light to dark, follow the skin of unknown tone.
constexpr int skin_kinds = 7;

struct sample_set {
  std::array<histogram, skin_kinds> skin;
  histogram other;
};

// A cell that holds this share of the samples is half trusted.
constexpr double half_trusted_share = 5e-5;

void normalise(histogram& counts) {
  const double total = std::accumulate(counts.begin(), counts.end(), 0.0);
  for (double& count : counts) count /= total;
}

sample_set read_samples(const fs::path& path) {
  sample_set samples = {{}, histogram(table_cells)};
  samples.skin.fill(samples.other);
  for (const csv_row& row : read_csv(path)) {
    const auto byte = [&](const char* column) { return saturate_to_byte(row.integer(column)); };
    const rgb c = {byte("r"), byte("g"), byte("b")};
    histogram& kind = row.integer("skin") ? samples.skin.at(row.integer("tone")) : samples.other;
    kind[skin_smoothing::lut_index(luma_of(c), u_of(c), v_of(c))] += row.integer("count");
  }
  for (histogram& kind : samples.skin) normalise(kind);
  normalise(samples.other);
  return samples;
}

// Each cell's probability of skin, with every tone as likely as any other.
std::vector<evidence> weigh_samples(const sample_set& samples, double skin_odds) {
  std::vector<evidence> cells(table_cells);
  for (int i = 0; i < table_cells; ++i) {
    double skin = 0;
    for (const histogram& kind : samples.skin) skin += skin_odds * kind[i] / skin_kinds;
    const double all = skin + samples.other[i];
    if (all > 0) cells[i] = {top_level * skin / all, all / (all + half_trusted_share)};
  }
  return cells;
}

double share_at_half_weight(const histogram& kind, std::span<const uint8_t> table) {
  double share = 0;
  for (int i = 0; i < table_cells; ++i) {
    share += table[i] >= top_level * level_step / 2 ? kind[i] : 0;
  }
  return share;
}

}  // namespace

int main(int argc, char** argv) {
  fs::path out = "models/skin_color_lut.bin";
  unsigned seed = 1;
  double skin_odds = 6;
  const fs::path data =
      command_line("Makes the skin-colour table")
          .option("--out", out, "The file to write")
          .option("--seed", seed, "Of the annealing")
          .option("--skin-odds", skin_odds, "How much more skin counts than the rest")
          .parse(argc, argv);

  const sample_set samples = read_samples(data / "expression/skin_samples.csv.gz");
  const outline wanted = skin_table_outline();
  const std::vector<uint8_t> table = anneal_table(wanted, weigh_samples(samples, skin_odds), seed);
  write_file(out, table);

  scorecard card;
  for (int tone = 1; tone < skin_kinds; ++tone) {
    card.note("samples at 64 or more, tone " + std::to_string(tone),
              share_at_half_weight(samples.skin[tone], table));
  }
  card.note("samples at 64 or more, not skin", share_at_half_weight(samples.other, table));
  card.at_most("quotas missed", count_missed_quotas(wanted, table), 0);
  return card.exit_code();
}
