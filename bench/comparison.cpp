/*
 * Runs the registered comparisons and prints them as a Markdown table. Constructors of
 * namespace-scope objects register the jobs before main starts; main then limits the peers to one
 * thread and runs them. For each job, compare prepares both sides, times them in alternating turns
 * and leaves the figures in counters, which table_reporter reads back by name.
 */
#include "bench/comparison.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "tests/support/heap_monitor.h"
#include "tests/support/one_thread.h"

namespace kob::bench {
namespace {

// With two turns of at least 40 ms in a round, a comparison takes no less than 720 ms.
constexpr int rounds = 9;

// The mean time of a job, over a turn long enough to warm the caches.
double milliseconds_of(const std::function<void()>& job) {
  using clock = std::chrono::steady_clock;
  constexpr std::chrono::milliseconds turn(40);
  const auto start = clock::now();
  int runs = 0;
  // The job runs at least once, however slow it is. A job of 15 ms is run three times, ending at
  // 45 ms, and the total is divided by 3.
  do {
    job();
    ++runs;
  } while (clock::now() - start < turn);
  return std::chrono::duration<double, std::milli>(clock::now() - start).count() / runs;
}

contenders warm_up(const std::function<contenders()>& prepare, benchmark::State& state) {
  const test::heap_monitor heap;
  contenders both = prepare();
  both.ours();
  // Read before the peer's first run, so that run cannot add to the peak. Megabytes are decimal
  // here: 2,500,000 bytes give 2.5.
  state.counters["peak_mb"] = static_cast<double>(heap.peak_bytes()) / 1e6;
  both.peer();
  return both;
}

// Each side is given its best turn, which is the one least disturbed by the rest of the machine.
void compare(benchmark::State& state, const std::string& peer_name,
             const std::function<contenders()>& prepare) {
  const contenders both = warm_up(prepare, state);
  double ours = INFINITY;
  double peer = INFINITY;
  for ([[maybe_unused]] auto round : state) {
    ours = std::min(ours, milliseconds_of(both.ours));
    peer = std::min(peer, milliseconds_of(both.peer));
  }
  state.counters["ours_ms"] = ours;
  state.counters["peer_ms"] = peer;
  state.SetLabel(peer_name);
}

class table_reporter : public benchmark::BenchmarkReporter {
 public:
  bool ReportContext(const Context& /*context*/) override {
    std::printf("| %-48s | %9s | %-34s | %9s | %8s | %7s |\n", "Job", "kob, ms", "Peer", "ms",
                "Speed-up", "Peak MB");
    std::puts("|---|--:|---|--:|--:|--:|");
    // Returning false would stop the benchmarks from running.
    return true;
  }

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      const double ours = run.counters.at("ours_ms");
      const double peer = run.counters.at("peer_ms");
      // The function name leaves out the iteration suffix of the full name. A speed-up above 1
      // means kob is faster: 6 ms against 2 ms prints 3.0x.
      std::printf("| %-48s | %9.3f | %-34s | %9.3f | %7.1fx | %7.1f |\n",
                  run.run_name.function_name.c_str(), ours, run.report_label.c_str(), peer,
                  peer / ours, run.counters.at("peak_mb").value);
      std::fflush(stdout);
    }
  }
};

}  // namespace

comparison::comparison(const std::string& job, const std::string& peer,
                       std::function<contenders()> prepare) {
  // Preparation waits until the benchmark runs, so defining a comparison loads no pictures before
  // main.
  benchmark::RegisterBenchmark(job.c_str(), compare, peer, std::move(prepare))->Iterations(rounds);
}

}  // namespace kob::bench

int main(int argc, char** argv) {
  kob::test::keep_peers_on_one_thread();
  benchmark::Initialize(&argc, argv);
  kob::bench::table_reporter table;
  benchmark::RunSpecifiedBenchmarks(&table);
}
