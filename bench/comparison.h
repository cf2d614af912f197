// A benchmark is a comparison: one job, done by kob and by a peer, in turns, on one thread each.
#pragma once

#include <functional>
#include <string>

#include "tests/support/as_mat.h"
#include "tests/support/checked.h"

namespace kob::bench {

using test::as_mat;
using test::checked;

// Each function does the job once. What it captures lives as long as the comparison runs.
struct contenders {
  std::function<void()> ours;
  std::function<void()> peer;
};

// Puts a comparison into the table; define one at namespace scope. The library's peak memory is
// counted over `prepare` and a first run.
struct comparison {
  comparison(const std::string& job, const std::string& peer, std::function<contenders()> prepare);
};

}  // namespace kob::bench
