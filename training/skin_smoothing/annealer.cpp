/*
 * Searches for a table by simulated annealing: random changes to one cell are kept or refused by
 * what they do to a summed cost. That cost joins the pull of the samples, the unlikeness of
 * neighbours and the misses of the outline's quotas. The levels and a running count for each quota
 * are shared state that a move updates together. Over the sweeps the temperature falls while the
 * quotas stiffen, so early sweeps roam and late ones settle the counts.
 */
#include "training/skin_smoothing/annealer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>

namespace kob::training {
namespace {

constexpr int sweeps = 12000;

// Costs are in squared levels of difference between two neighbours.
constexpr double sample_weight = 12;

// Goes from `first` to `last` by equal factors.
struct schedule {
  double first;
  double last;

  // Halfway this is the geometric mean of the ends: temperatures pass sqrt(12 * 0.05), about 0.77,
  // at progress 0.5. Both ends must be above 0.
  double at(double progress) const { return first * std::pow(last / first, progress); }
};

constexpr schedule temperatures = {12, 0.05};
constexpr schedule stiffnesses = {0.02, 60};

// How fast a quota's price follows its excess, per sweep and unit of stiffness.
constexpr double price_rate = 0.02;

// A direction in which cells should be alike.
struct likeness {
  cell step;
  double weight;
  double weight_in_bands;
};

constexpr likeness likenesses[] = {
    {{0, 0, 1}, 1, 0.3}, {{0, 1, 0}, 1, 0.5}, {{1, 0, 0}, 1, 0.1}, {{0, 2, -1}, 0, 3}};

struct neighbour {
  int index;
  double weight;
};

std::vector<neighbour> neighbours_of(cell c) {
  std::vector<neighbour> found;
  for (const auto& [step, weight, weight_in_bands] : likenesses) {
    for (const int sign : {-1, 1}) {
      const cell other = {c.y + sign * step.y, c.u + sign * step.u, c.v + sign * step.v};
      // One end in the bands is enough, so both cells of a pair see the same weight and it does
      // not matter which of them moves.
      const bool is_in_bands = std::max(c.u, other.u) > last_u_before_bands;
      if (whole_table.contains(other)) {
        found.push_back({other.index(), is_in_bands ? weight_in_bands : weight});
      }
    }
  }
  return found;
}

constexpr double squared(double x) { return x * x; }

// Holds a quota as an augmented Lagrangian does: by a price on each cell, which learns what the
// other costs pull with, and by a spring that stiffens until no miss pays.
struct tally {
  quota wanted;
  int actual = 0;
  double price = 0;

  int change(int from, int to) const {
    return wanted.levels.contains(to) - wanted.levels.contains(from);
  }

  double cost(int count, double stiffness) const {
    // A move between two slices passes through the table's totals, so those are the softer springs.
    const bool is_total = wanted.cells.y.low != wanted.cells.y.high;
    // With stiffness 60, price 0 and an excess of 2, a slice's quota costs 4 * 60 * 4 = 960 and a
    // total's 240.
    const int excess = wanted.excess(count);
    return price * excess + (is_total ? 1 : 4) * stiffness * squared(excess);
  }
};

class annealer {
 public:
  annealer(const outline& wanted, std::span<const evidence> samples, unsigned seed)
      : random_(seed), levels_(table_cells) {
    // Filled before any free cell takes a pointer to a tally, as growth could move the elements.
    for (const quota& q : wanted.quotas) tallies_.push_back({q});
    for (int i = 0; i < table_cells; ++i) {
      const interval allowed = wanted.levels[i];
      levels_[i] = allowed.low;
      free_cell c = {i, allowed.high, samples[i], neighbours_of(cell::at(i)), {}};
      for (tally& t : tallies_) {
        if (!t.wanted.cells.contains(cell::at(i))) continue;
        t.actual += t.wanted.levels.contains(allowed.low);
        c.tallies.push_back(&t);
      }
      if (allowed.low < allowed.high) free_cells_.push_back(std::move(c));
    }
  }

  void sweep(double temperature, double stiffness) {
    for (size_t i = 0; i < free_cells_.size(); ++i) {
      const free_cell& c = free_cells_[random_() % free_cells_.size()];
      // Draws from 0 up, so a free cell's range must start at 0.
      const int level = random_() % (c.highest_level + 1);
      const double chance = (random_() + 1.0) / (std::mt19937::max() + 1.0);
      // The Metropolis rule: a move that lowers the cost is always taken, and one that raises it
      // by 12 at temperature 12 has a chance of 1 / e, about 37%. The + 1 above keeps the
      // logarithm finite.
      if (cost_of_move(c, level, stiffness) < -temperature * std::log(chance)) move(c, level);
    }
    for (tally& t : tallies_) t.price += price_rate * stiffness * t.wanted.excess(t.actual);
  }

  int misses() const {
    return std::ranges::count_if(tallies_,
                                 [](const tally& t) { return t.wanted.excess(t.actual) != 0; });
  }

  std::vector<uint8_t> values() const {
    std::vector<uint8_t> table(table_cells);
    std::ranges::transform(levels_, table.begin(), [](int level) { return level * level_step; });
    return table;
  }

 private:
  struct free_cell {
    int index;
    int highest_level;
    evidence asked;
    std::vector<neighbour> neighbours;
    std::vector<tally*> tallies;
  };

  double cost_of_move(const free_cell& c, int to, double stiffness) const {
    const int from = levels_[c.index];
    // The change in squared distance from a level. Going from 2 to 3 beside a 5 gives 4 - 9 = -5,
    // a gain.
    const auto pull = [=](double level) { return squared(to - level) - squared(from - level); };
    double cost = sample_weight * c.asked.confidence * pull(c.asked.level);
    for (const neighbour& n : c.neighbours) cost += n.weight * pull(levels_[n.index]);
    for (const tally* t : c.tallies) {
      const int change = t->change(from, to);
      if (change != 0) {
        cost += t->cost(t->actual + change, stiffness) - t->cost(t->actual, stiffness);
      }
    }
    return cost;
  }

  void move(const free_cell& c, int to) {
    // The counts go first, since they need the level that the next line overwrites.
    for (tally* t : c.tallies) t->actual += t->change(levels_[c.index], to);
    levels_[c.index] = to;
  }

  std::mt19937 random_;
  std::vector<int> levels_;
  std::vector<tally> tallies_;
  std::vector<free_cell> free_cells_;
};

}  // namespace

std::vector<uint8_t> anneal_table(const outline& wanted, std::span<const evidence> samples,
                                  unsigned seed) {
  annealer state(wanted, samples, seed);
  // Counting from 1 lets the last sweep run at the schedules' last values.
  for (int done = 1; done <= sweeps; ++done) {
    const double progress = static_cast<double>(done) / sweeps;
    state.sweep(temperatures.at(progress), stiffnesses.at(progress));
    if (done % (sweeps / 10) == 0) {
      std::printf("sweep %5d: %3d quotas missed\n", done, state.misses());
    }
  }
  return state.values();
}

}  // namespace kob::training
