// Cost of log statements: one that the gate stops, and one that reaches an
// in-memory sink.
#include <benchmark/benchmark.h>

#include <string>

#include "talk/base/logging.h"
#include "talk/base/stream.h"

namespace {

// Keeps only the byte count, so the figure is the statement's own cost.
class CountingStream : public talk_base::StreamInterface {
 public:
  talk_base::StreamResult Read(void*, size_t, size_t*, int*) override {
    return talk_base::SR_BLOCK;
  }
  talk_base::StreamResult Write(const void* data, size_t len, size_t* written, int*) override {
    bytes += len;
    benchmark::DoNotOptimize(data);
    if (written) *written = len;
    return talk_base::SR_SUCCESS;
  }
  size_t bytes = 0;
};

void BM_StatementBelowMinimum(benchmark::State& state) {
  talk_base::LogMessage::ApplySettings("info debug", "");
  talk_base::LogMessage::SetStreamSink(nullptr, talk_base::LS_NONE);
  talk_base::LogMessage::ApplySettings("none debug", "");
  int value = 42;
  for (auto _ : state) {
    LOG(LS_INFO) << "never formatted " << value;
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_StatementBelowMinimum);

void BM_InfoStatementIntoMemorySink(benchmark::State& state) {
  talk_base::LogMessage::ApplySettings("none debug thread", "");
  talk_base::LogMessage::SetStreamSink(new CountingStream, talk_base::LS_INFO);
  int value = 42;
  for (auto _ : state) {
    LOG(LS_INFO) << "Master plugin version is " << value;
  }
  talk_base::LogMessage::SetStreamSink(nullptr, talk_base::LS_NONE);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_InfoStatementIntoMemorySink);

}  // namespace
