#ifndef BENCH_RATIO_REPORTER_H_
#define BENCH_RATIO_REPORTER_H_

// Runs the benchmarks of a binary and then prints, for each (subject, floor)
// pair, how many times slower the subject is than the floor measured in the
// same run. Per-item time comes from items_per_second when a benchmark sets
// it, else from the real time per iteration.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace zvkbench {

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  RatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
      auto items = run.counters.find("items_per_second");
      const double seconds_per_item =
          items != run.counters.end() && items->second.value > 0
              ? 1.0 / items->second.value
              : run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
      seconds_per_item_[run.run_name.function_name] = seconds_per_item;
    }
    ConsoleReporter::ReportRuns(runs);
  }

  // Zero when the benchmark did not run.
  double SecondsPerItem(const std::string& name) const {
    auto found = seconds_per_item_.find(name);
    return found == seconds_per_item_.end() ? 0.0 : found->second;
  }

  void PrintRatio(const std::string& subject, const std::string& floor) const {
    auto s = seconds_per_item_.find(subject), f = seconds_per_item_.find(floor);
    if (s == seconds_per_item_.end() || f == seconds_per_item_.end()) return;
    printf("ratio %s / %s = %.2f (%.0f ns vs %.0f ns per item)\n", subject.c_str(), floor.c_str(),
           s->second / f->second, s->second * 1e9, f->second * 1e9);
  }

 private:
  std::map<std::string, double> seconds_per_item_;
};

inline int RunWithRatios(int argc, char** argv,
                         const std::vector<std::pair<std::string, std::string>>& pairs) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (const auto& pair : pairs) reporter.PrintRatio(pair.first, pair.second);
  benchmark::Shutdown();
  return 0;
}

}  // namespace zvkbench

#endif  // BENCH_RATIO_REPORTER_H_
