// Log lines per second through the log-file writer from two threads, against
// plain fwrite of the same lines to a file from one thread; and how many lines
// the writer dropped, flat out and at a steady 1,000 lines per second.
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "bench/ratio_reporter.h"
#include "talk/base/zvklogger.h"

namespace {

const size_t kRingLength = 65536;
const std::string kLine =
    "[Sat Dec 12 12:40:56 2026:123] [1a2b] INFO(zvkupdateapi.cc:123): Download progress 42 percent "
    "\n";

// The process id in the name keeps concurrent bench processes off each other's files.
std::string TempLogPath() { return "/tmp/zvk-logger-bench-" + std::to_string(getpid()) + ".log"; }

// One writer shared by both threads of a run. OpenLogger makes it before the threads start, and a
// Teardown function destroys it after they finish, once per run.
std::unique_ptr<talk_base::ZVKLogger> g_logger;
// Atomic because both threads count offered lines at the same time.
std::atomic<uint64_t> g_offered{0};

std::chrono::steady_clock::time_point g_opened;

struct DropFigures {
  uint64_t offered = 0;
  uint64_t dropped = 0;
  double seconds = 0;
};
// Each run's Teardown overwrites these, so main prints only the last run's figures.
DropFigures g_flat_out, g_paced;

void OpenLogger(const benchmark::State&) {
  g_logger.reset(new talk_base::ZVKLogger(kRingLength));
  if (!g_logger->Open(TempLogPath(), "wb") || !g_logger->SetUnbuffered()) abort();
  // Reset along with the writer, so offered lines and elapsed seconds cover this run only.
  g_offered = 0;
  g_opened = std::chrono::steady_clock::now();
}

DropFigures CloseLogger() {
  DropFigures figures;
  // Elapsed time and the dropped count are read before the writer is destroyed.
  figures.seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - g_opened).count();
  figures.offered = g_offered;
  figures.dropped = g_logger->DroppedLines();
  g_logger.reset();
  unlink(TempLogPath().c_str());
  return figures;
}

void CloseFlatOut(const benchmark::State&) { g_flat_out = CloseLogger(); }
void ClosePaced(const benchmark::State&) { g_paced = CloseLogger(); }

void WriteLine() {
  g_logger->WriteAll(kLine.data(), kLine.size(), nullptr, nullptr);
  // Counted whether or not the writer kept the line; DroppedLines tells the two apart.
  ++g_offered;
}

void BM_LoggerLinesFromTwoThreads(benchmark::State& state) {
  for (auto _ : state) WriteLine();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LoggerLinesFromTwoThreads)
    ->Threads(2)
    ->UseRealTime()
    ->Setup(OpenLogger)
    ->Teardown(CloseFlatOut);

// Each of two threads writes 500 lines a second for one second.
void BM_LoggerAtThousandLinesPerSecond(benchmark::State& state) {
  const auto period = std::chrono::microseconds(2000);
  for (auto _ : state) {
    auto next = std::chrono::steady_clock::now();
    for (int i = 0; i < 500; ++i) {
      WriteLine();
      next += period;
      // Sleeping until an absolute time keeps the time spent writing from stretching the period.
      std::this_thread::sleep_until(next);
    }
  }
  // With Iterations(1), each thread's single iteration is 500 lines.
  state.SetItemsProcessed(state.iterations() * 500);
}
BENCHMARK(BM_LoggerAtThousandLinesPerSecond)
    ->Threads(2)
    ->Iterations(1)
    ->UseRealTime()
    ->Setup(OpenLogger)
    ->Teardown(ClosePaced);

void BM_FwriteLinesFromOneThread(benchmark::State& state) {
  const std::string path = TempLogPath() + ".plain";
  FILE* file = fopen(path.c_str(), "wb");
  if (!file) abort();
  // One thread writing through stdio's own buffering: the plain baseline.
  for (auto _ : state) fwrite(kLine.data(), 1, kLine.size(), file);
  fclose(file);
  unlink(path.c_str());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FwriteLinesFromOneThread)->UseRealTime();

// The percentage is guarded against zero offered lines; for example, 30 dropped of 12,000 prints
// 0.25%.
void PrintDrops(const char* what, const DropFigures& figures) {
  printf("%s: %llu of %llu lines dropped (%.2f%%)\n", what,
         static_cast<unsigned long long>(figures.dropped),
         static_cast<unsigned long long>(figures.offered),
         figures.offered ? 100.0 * figures.dropped / figures.offered : 0.0);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  zvkbench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // Offered lines per second, against plain fwrite.
  reporter.PrintRatio("BM_LoggerLinesFromTwoThreads", "BM_FwriteLinesFromOneThread");
  PrintDrops("flat out, last run", g_flat_out);
  PrintDrops("at 1,000 lines per second", g_paced);

  // What reached the file flat out, against plain fwrite.
  const double kept = static_cast<double>(g_flat_out.offered - g_flat_out.dropped);
  const double fwrite_rate = 1.0 / reporter.SecondsPerItem("BM_FwriteLinesFromOneThread");
  if (g_flat_out.seconds > 0 && kept > 0) {
    // Example: 2,000,000 lines kept in 2 s is 1,000,000 lines a second; against fwrite at
    // 4,000,000 the ratio prints 4.00, which is how many times faster fwrite is.
    const double kept_rate = kept / g_flat_out.seconds;
    printf(
        "lines into the file per second, two threads flat out: %.0f; fwrite, one thread: %.0f; "
        "ratio fwrite / writer = %.2f\n",
        kept_rate, fwrite_rate, fwrite_rate / kept_rate);
  }
  benchmark::Shutdown();
  return 0;
}
