#pragma once
// The console reporter that also keeps each benchmark's real time per iteration, in seconds, so
// that a benchmark program can print ratios against a reference measured in the same run. With
// --benchmark_repetitions=N each benchmark runs N times and `seconds` holds the median.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

struct RatioReporter : benchmark::ConsoleReporter {
  std::map<std::string, double> seconds;
  std::map<std::string, std::vector<double>> repetitions;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Iteration && run.iterations > 0) {
        std::vector<double>& times = repetitions[run.benchmark_name()];
        times.push_back(run.real_accumulated_time / double(run.iterations));
        std::vector<double> sorted = times;
        std::sort(sorted.begin(), sorted.end());
        seconds[run.benchmark_name()] = sorted[sorted.size() / 2];
      }
    ConsoleReporter::ReportRuns(runs);
  }
};
