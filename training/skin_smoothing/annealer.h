// Finds a table that keeps to an outline, follows the samples and is smooth where there are none.
#pragma once

#include "training/skin_smoothing/outline.h"

namespace kob::training {

// What the samples ask of one cell.
struct evidence {
  double level = 0;
  double confidence = 0;  // from 0, without samples, towards 1
};

// Simulated annealing, a cell at a time. Returns the cells' values.
std::vector<uint8_t> anneal_table(const outline& wanted, std::span<const evidence> samples,
                                  unsigned seed);

}  // namespace kob::training
