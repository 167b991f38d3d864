// Gathering a download in memory, as the download helper does, against a
// floor that only reads each delivery (what a byte-counting sink costs):
// with the length announced (one array, each byte copied once) and without
// (fixed blocks joined at the end, each byte copied twice). 64 MiB in the
// 128 KiB deliveries a browser makes at most, per iteration.

#include <cstdint>
#include <vector>

#include "PluginCore/DownloadBuffer.h"
#include "ratio_reporter.h"

namespace {

const size_t kSize = 64 << 20;
const size_t kDelivery = 128 << 10;

const std::vector<uint8_t>& delivery() {
  static const std::vector<uint8_t> bytes = [] {
    std::vector<uint8_t> b(kDelivery);
    for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<uint8_t>(i * 31);
    return b;
  }();
  return bytes;
}

void gather(benchmark::State& state, size_t announced) {
  const std::vector<uint8_t>& piece = delivery();
  for (auto _ : state) {
    FB::DownloadBuffer buffer(kDelivery);
    buffer.expectLength(announced);
    for (size_t at = 0; at < kSize; at += kDelivery) buffer.write(at, piece.data(), piece.size());
    boost::shared_array<uint8_t> data = buffer.take(kSize);
    benchmark::DoNotOptimize(data.get());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSize));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * (kSize / kDelivery)));
}

void BM_GatherLengthAnnounced(benchmark::State& state) { gather(state, kSize); }
BENCHMARK(BM_GatherLengthAnnounced)->Unit(benchmark::kMillisecond);

void BM_GatherLengthUnknown(benchmark::State& state) { gather(state, 0); }
BENCHMARK(BM_GatherLengthUnknown)->Unit(benchmark::kMillisecond);

// The floor: every delivery read once, nothing kept.
void BM_CountOnly(benchmark::State& state) {
  const std::vector<uint8_t>& piece = delivery();
  for (auto _ : state) {
    uint64_t total = 0;
    for (size_t at = 0; at < kSize; at += kDelivery) {
      for (size_t i = 0; i < piece.size(); i += 64) total += piece[i];
      total += piece.size();
    }
    benchmark::DoNotOptimize(total);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSize));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * (kSize / kDelivery)));
}
BENCHMARK(BM_CountOnly)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return zvkbench::RunWithRatios(argc, argv,
                                 {{"BM_GatherLengthAnnounced", "BM_CountOnly"},
                                  {"BM_GatherLengthUnknown", "BM_CountOnly"},
                                  {"BM_GatherLengthAnnounced", "BM_GatherLengthUnknown"}});
}
