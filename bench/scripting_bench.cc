// Per-call cost of the scripting core: a registered one-parameter method
// called with a text argument that must become an int, and the int
// conversions on their own. Floors for comparison: the plain member call and
// the C library's text-to-number read.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include <boost/make_shared.hpp>

#include "ScriptingCore/JSAPIAuto.h"

namespace {

class CountingApi : public FB::JSAPIAuto {
 public:
  CountingApi() { registerMethod("add", FB::make_method(this, &CountingApi::add)); }
  int add(int value) {
    total += value;
    return total;
  }
  int total = 0;
};

void BM_InvokeIntMethodWithTextArgument(benchmark::State& state) {
  boost::shared_ptr<CountingApi> api = boost::make_shared<CountingApi>();
  const FB::VariantList args(1, FB::variant(std::string("42")));
  for (auto _ : state) {
    FB::variant result = api->Invoke("add", args);
    benchmark::DoNotOptimize(result);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_InvokeIntMethodWithTextArgument);

void BM_FloorDirectMemberCall(benchmark::State& state) {
  CountingApi api;
  int value = 42;
  for (auto _ : state) {
    benchmark::DoNotOptimize(value);
    benchmark::DoNotOptimize(api.add(value));
  }
}
BENCHMARK(BM_FloorDirectMemberCall);

void BM_ConvertCastIntFromDouble(benchmark::State& state) {
  const FB::variant held(12345.75);
  for (auto _ : state) {
    int value = held.convert_cast<int>();
    benchmark::DoNotOptimize(value);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ConvertCastIntFromDouble);

void BM_ConvertCastIntFromText(benchmark::State& state) {
  const FB::variant held(std::string("12345"));
  for (auto _ : state) {
    int value = held.convert_cast<int>();
    benchmark::DoNotOptimize(value);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ConvertCastIntFromText);

void BM_FloorStrtolFromText(benchmark::State& state) {
  const std::string text("12345");
  for (auto _ : state) {
    long value = std::strtol(text.c_str(), nullptr, 10);
    benchmark::DoNotOptimize(value);
  }
}
BENCHMARK(BM_FloorStrtolFromText);

}  // namespace
